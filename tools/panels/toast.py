"""The toast: a short message in the middle of the screen, over the panels, that fades away."""
from common import LANDSCAPE, PORTRAIT, WHITE, node, text, write_archive


def toast():
    return node("Toast", size=[860, 150], group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                image={"sprite": "UI/counter_strip", "color": "#18202ceb", "raycast": False},
                layouts=[{"ids": PORTRAIT, "size": [860, 150], "pos": [0, 0]},
                         {"ids": LANDSCAPE, "size": [860, 150], "pos": [0, 0]}],
                layoutOptions={"changeType": 1},
                children=[text("Text", None, 42, color=WHITE, wrap=True, wh=(800, 130), fit=22)])


def write(bundle):
    write_archive(bundle, "toast", [("Toast", toast())])
