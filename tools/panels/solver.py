"""The solver's strip over the table: the "no win from here" notice with its rewind button, the
finish button, the wait indicator of winnable deals, and the keyboard focus frame."""
from common import INK, LANDSCAPE, MUTED, PORTRAIT, WHITE, button, node, text, write_archive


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


def ring(prefix, edge, width, color):
    """Four bars along the inside of the parent's edges, `edge` in from them, `width` thick."""
    mid = edge + width / 2
    bar = {"sprite": "UI/white", "color": color, "raycast": False}
    return [node(prefix + "Top", anchorMin=[0, 1], anchorMax=[1, 1], size=[-2 * edge, width], pos=[0, -mid], image=bar),
            node(prefix + "Bottom", anchorMin=[0, 0], anchorMax=[1, 0], size=[-2 * edge, width], pos=[0, mid], image=bar),
            node(prefix + "Left", anchorMin=[0, 0], anchorMax=[0, 1], size=[width, -2 * (edge + width)], pos=[mid, 0],
                 image=bar),
            node(prefix + "Right", anchorMin=[1, 0], anchorMax=[1, 1], size=[width, -2 * (edge + width)], pos=[-mid, 0],
                 image=bar)]


def focus():
    # Placed and sized by the code around the focused run, stock pile or button: a bright ring in
    # a dark one, so that it reads on light and dark tables alike.
    return node("KeyFocus", size=[100, 100], active=False,
                children=ring("Shade", 0, 14, "#0b1018d8") + ring("Ring", 4, 6, "#ffd54aff"))


def solver_bar():
    return node("SolverBar", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                children=[focus(), notice(), finish(), waiting(), number_entry()])


def with_deal_number_rows(kids, last_y, height):
    """The new-game panel with the deal number of the game on the table and its way to play a
    number, in rows below the last button at `last_y`; answers the children and the new height."""
    added = 190
    for n in kids:
        if "anchorMin" not in n:
            n["pos"][1] += added / 2
    rows = [text("DealNumberText", None, 34, color=MUTED, pos=(0, last_y + added / 2 - 112), wh=(640, 56), fit=18),
            button("PlayNumber", "UI/btn_gray", "按编号发牌…", (0, last_y + added / 2 - 200), (640, 104), size=38,
                   color=INK)]
    return kids + rows, height + added


# The statistics panel's scroll ends this far above the bottom, leaving a line for the deal number
# between the rows and the reset button.
STATS_BOTTOM = 215


def stats_deal_number():
    """The deal number of the game on the table, above the reset button; empty for none."""
    line = text("DealNumberText", None, 32, color=MUTED, pos=(0, 184), wh=(720, 50), fit=16)
    line.update(anchorMin=[0.5, 0], anchorMax=[0.5, 0])
    return line


def number_entry():
    """Typing a deal number: the digits so far and a keypad; keys type too."""
    keys = []
    labels = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "⌫", "0", "OK"]
    names = ["Key1", "Key2", "Key3", "Key4", "Key5", "Key6", "Key7", "Key8", "Key9", "KeyDel", "Key0", "KeyGo"]
    for i, (name, label) in enumerate(zip(names, labels)):
        x, y = -220 + 220 * (i % 3), 60 - 130 * (i // 3)
        sprite = "UI/btn_green" if name == "KeyGo" else "UI/btn_gray"
        b = button(name, sprite, None, (x, y), (200, 112))
        b["children"] = [text("Label", None, 46, color=WHITE if name == "KeyGo" else INK, wh=(180, 96), bold=True)]
        b["children"][0]["text"]["text"] = label
        keys.append(b)
    return placed(node("NumberEntry", size=[760, 920], active=False, data={"fitInside": 0.12},
                image={"sprite": "UI/panel_frame", "raycast": True},
                children=[text("EntryTitle", "按编号发牌…", 44, pos=(0, 390), wh=(640, 70), bold=True),
                          node("Field", pos=[0, 255], size=[640, 110], image={"sprite": "UI/white", "color": "#eef2f7ff"},
                               children=[text("Typed", None, 56, align="left", wh=(600, 100), bold=True)]),
                          node("EntryClose", pos=[320, 400], size=[90, 90],
                               image={"sprite": "UI/btn_close", "raycast": True}, button={}),
                          *keys]), (0, 0), (0, 40))


def main(bundle):
    write_archive(bundle, "solverbar", [("SolverBar", solver_bar())])
