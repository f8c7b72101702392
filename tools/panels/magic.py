"""The wand's and the hints' templates: the use-magic question, the wand counter strip, and the
table's own pieces (the ghost card of the hints, the hint caption, the magic button)."""
from common import INK, LANDSCAPE, PORTRAIT, WHITE, body, button, image, node, panel_root, text, write_archive

SCALED = {"changeType": 1}


def use_magic():
    # The glow is a cell of this archive's own "Lights" atlas, decoded only while the question shows.
    icon = image("Wand", "UI/icon_magic", pos=(0, 150), wh=(190, 190), aspect=True)
    glow = image("Glow", "Lights/light_glow", pos=(0, 150), wh=(330, 330), color="#d9c2ffc0")
    return panel_root("usemagic", [body((860, 620), (900, 620), [
        glow, icon,
        text("Title", None, 48, color=INK, bold=True, wrap=True, pos=(0, -10), wh=(760, 130), fit=24),
        button("cancel", "UI/btn_gray", "取消", (-195, -190), (340, 120), color=INK),
        button("yes", "UI/btn_green", "确定", (195, -190), (340, 120)),
    ])])


def magic_count():
    strip = node("Root", anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5], pos=[-320, 0], size=[300, 104],
                 image={"sprite": "UI/counter_strip", "color": "#2a1b4ef0", "raycast": True}, children=[
                     image("Icon", "UI/icon_magic", pos=(-92, 0), wh=(92, 92), aspect=True),
                     text("Text", None, 50, color=WHITE, bold=True, align="left", pos=(50, 0), wh=(170, 90), fit=24),
                 ])
    holder = node("Holder", pivot=[0, 1], size=[330, 110],
                  layouts=[{"ids": PORTRAIT, "size": [330, 110], "pivot": [0, 1], "refAnchor": [-0.5, 0.5],
                            "pos": [0, -250]},
                           {"ids": LANDSCAPE, "size": [330, 110], "pivot": [0, 1], "refAnchor": [-0.5, 0.5],
                            "pos": [0, -130]}],
                  layoutOptions=SCALED, children=[strip])
    return node("magiccount", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                data={"buttonClick": False, "forChild": False}, children=[holder])


def hint_card():
    # The card size is the table's; the glow overhangs the card by the same share at every size.
    return node("HintCard", size=[340, 515], image={"raycast": False}, children=[
        node("Light", anchorMin=[0, 0], anchorMax=[1, 1], size=[110, 110],
             image={"sprite": "UI/card_glow", "color": "#ffffff00", "raycast": False}),
    ])


def hint_text():
    return node("HintText", size=[640, 100],
                image={"sprite": "UI/counter_strip", "color": "#18202ce0", "raycast": False},
                layouts=[{"ids": PORTRAIT, "size": [640, 100], "pos": [0, -700]},
                         {"ids": LANDSCAPE, "size": [900, 100], "pos": [0, -320]}],
                layoutOptions=SCALED, group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                children=[text("Text", None, 42, color=WHITE, bold=True, wh=(600, 88), fit=20)])


def magic_button():
    # Right-handed layouts put it at the right edge, left-handed ones at the left.
    records = []
    # In landscape the stock lies at the bottom right: the button stands above it.
    for ids, at_y in ((PORTRAIT, 280), (LANDSCAPE, 620)):
        for layout, sign in zip(ids, (1, -1)):
            records.append({"ids": [layout], "size": [176, 176], "refAnchor": [0.5 * sign, -0.5],
                            "pos": [-120 * sign, at_y]})
    # Above the button, leaning inward in portrait; straight above it beside the columns in landscape.
    tips = [{"ids": [layout], "size": [460, 140], "pos": [lean * sign, 160]}
            for layout, sign, lean in ((0, 1, -200), (1, -1, -200), (2, 1, -125), (3, -1, -125))]
    return node("UIMagicButton", size=[176, 176], layouts=records, layoutOptions=SCALED, group={}, children=[
        node("MagicButton", size=[176, 176], image={"sprite": "UI/btn_magic", "raycast": True}, button={}),
        node("Badge", pos=[58, 58], size=[78, 78], image={"sprite": "UI/badge", "raycast": False}, children=[
            text("Count", None, 40, color=WHITE, bold=True, wh=(70, 60), fit=18)]),
        node("Tips", size=[460, 140], layouts=tips, group={"alpha": 0, "blocksRaycasts": False},
             image={"sprite": "UI/tips_bubble", "raycast": False}, children=[
                 text("Text", "魔棒提示", 32, color=INK, wrap=True, wh=(410, 116), fit=16)]),
    ])


def write(bundle):
    write_archive(bundle, "usemagic", [("usemagic", use_magic())])
    write_archive(bundle, "magiccount", [("magiccount", magic_count())])
    write_archive(bundle, "tableui", [("HintCard", hint_card()), ("HintText", hint_text()),
                                      ("UIMagicButton", magic_button())])
