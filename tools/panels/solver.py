"""The solver's strip over the table: the "no win from here" notice with its rewind button, the
finish button, the wait indicator of winnable deals, and the keyboard focus frame."""
from common import LANDSCAPE, PORTRAIT, WHITE, button, node, text, write_archive


def placed(n, por, lan):
    """Sized and placed per orientation, like the message strip."""
    n["layouts"] = [{"ids": PORTRAIT, "size": n["size"], "pos": list(por)},
                    {"ids": LANDSCAPE, "size": n["size"], "pos": list(lan)}]
    n["layoutOptions"] = {"changeType": 1}
    return n


def notice():
    return placed(node("Notice", size=[940, 230], active=False,
                       image={"sprite": "UI/counter_strip", "color": "#18202ce8", "raycast": True},
                       children=[text("NoticeText", "从这里已经赢不了了", 38, color=WHITE, pos=(0, 52), wh=(880, 80), fit=20),
                                 button("RewindButton", "UI/btn_green", "回到最后可赢的位置", (0, -48), (700, 104), size=36)]),
                  (0, -560), (0, -300))


def finish():
    return placed(button("FinishButton", "UI/btn_blue", "完成", (0, 0), (360, 120), size=46) | {"active": False},
                  (0, -700), (640, -420))


def waiting():
    return placed(node("Waiting", size=[700, 96], active=False,
                       image={"sprite": "UI/counter_strip", "color": "#18202cd0", "raycast": False},
                       children=[text("WaitingText", "正在找一局能赢的牌…", 36, color=WHITE, wh=(660, 84), fit=18)]),
                  (0, 0), (0, 0))


def focus():
    # Placed and sized by the code over the focused run or stock pile.
    return node("KeyFocus", size=[100, 100], active=False,
                image={"sprite": "UI/white", "color": "#ffd54a66", "raycast": False})


def solver_bar():
    return node("SolverBar", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                children=[focus(), notice(), finish(), waiting()])


def main(bundle):
    write_archive(bundle, "solverbar", [("SolverBar", solver_bar())])
