#!/usr/bin/env python3
"""Writes the interface templates into assets/Bundle (see common.py for the shared look)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import solver  # noqa: E402
import services
from common import (INK, LANDSCAPE, MUTED, PORTRAIT, WHITE, body, button, close_button, image, node, panel_root,
                    switch, tab, text, title, write_archive)
import magic
import theme
import toast
import win

BUNDLE = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Bundle")

SWITCHES = [("sound", "声音"), ("lockOrientation", "锁定屏幕方向"), ("tapMove", "点击移动"),
            ("winAni", "胜利动画"), ("autoHint", "自动提示"), ("leftHand", "左手模式"),
            ("winnableOnly", "只发能赢的牌局"), ("noWinNotice", "提醒已经赢不了")]
DIFFICULTIES = [("left", "一种花色"), ("middle", "两种花色"), ("right", "四种花色")]
TOP = [0.5, 1]


def scroll(inset_top, inset_bottom, contents, content_path):
    """A scrolling region filling the body between the title and the bottom inset."""
    return node("Scroll", anchorMin=[0, 0], anchorMax=[1, 1], size=[-60, -(inset_top + inset_bottom)],
                pos=[0, (inset_bottom - inset_top) / 2], image={"sprite": "UI/white", "color": "#ffffff00", "raycast": True},
                scroll={"content": content_path},
                children=[node("Viewport", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0], children=contents)])


def content(name, width, height, children, active=True):
    return node(name, anchorMin=TOP, anchorMax=TOP, pivot=[0.5, 1], pos=[0, 0], size=[width, height],
                active=active, children=children)


def at_top(n, x, y):
    n["anchorMin"], n["anchorMax"], n["pos"] = TOP, TOP, [x, y]
    return n


# --- settings ---

def difficulty(group_path, x, y, tab_w, gap):
    tabs = [tab(name, key, (x0, 0), (tab_w, 100), group_path)
            for (name, key), x0 in zip(DIFFICULTIES, [-(tab_w + gap), 0, tab_w + gap])]
    return at_top(node("Difficulty", size=[3 * tab_w + 2 * gap, 110], toggleGroup={"allowSwitchOff": False},
                       children=tabs), x, y)


def settings_buttons(x, y0, step, width):
    return [
        at_top(button("statistics", "UI/btn_blue", "统计", (0, 0), (width, 120)), x, y0),
        at_top(button("rule", "UI/btn_green", "游戏规则", (0, 0), (width, 120)), x, y0 - step),
        at_top(button("privacyPolicy", "UI/btn_gray", "隐私政策", (0, 0), (width, 96), size=36, color=INK), x,
               y0 - 2 * step + 12),
    ]


def settings():
    root_path = "Body/Scroll/Viewport/{}/Difficulty"
    por = content("rectPor", 900, 1220, [
        at_top(text("DifficultyLabel", "难度", 38, color=MUTED, align="left", wh=(900, 60)), 0, -40),
        difficulty(root_path.format("rectPor"), 0, -130, 280, 30),
        *[at_top(switch(name, key, (0, 0), 900), 0, -265 - 95 * i) for i, (name, key) in enumerate(SWITCHES)],
        at_top(button("statistics", "UI/btn_blue", "统计", (0, 0), (420, 120)), -225, -1040),
        at_top(button("rule", "UI/btn_green", "游戏规则", (0, 0), (420, 120)), 225, -1040),
        at_top(button("privacyPolicy", "UI/btn_gray", "隐私政策", (0, 0), (520, 96), size=36, color=INK), 0, -1165),
    ])
    lan = content("rectLan", 1460, 820, [
        at_top(text("DifficultyLabel", "难度", 38, color=MUTED, align="left", wh=(660, 60)), -380, -40),
        difficulty(root_path.format("rectLan"), -380, -130, 210, 15),
        *settings_buttons(-380, -280, 130, 560),
        *[at_top(switch(name, key, (0, 0), 680), 380, -55 - 100 * i) for i, (name, key) in enumerate(SWITCHES)],
    ], active=False)
    return panel_root("settings", [body((960, 1400), (1560, 820), [
        title("设置", 600), at_top(close_button((0, 0)), 0, 0) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]},
        scroll(160, 40, [por, lan], "Viewport/rectPor"),
    ])])


# --- statistics ---

COLUMNS = [-1, 178, 357]
ROWS = [("won", "已赢"), ("lost", "已输"), ("wst", "最短获胜时间"), ("wlt", "最长获胜时间"), ("wat", "平均获胜时间"),
        ("wfm", "最少获胜步数"), ("wmm", "最多获胜步数"), ("wwu", "无撤销获胜"), ("hs", "最高分")]


def stats_content(name, width, label_w, columns, row_h, font, active):
    label_x = -width / 2 + label_w / 2 + 10
    children = [at_top(text("Head%d" % d, key, 30, color=MUTED, bold=True, wh=(columns[1] - columns[0] - 8, 56)), x, -34)
                for d, (key, x) in enumerate(zip(["一种花色", "两种花色", "四种花色"], columns))]
    for i, (fig, key) in enumerate(ROWS):
        y = -100 - row_h * i
        if i % 2 == 0:
            children.append(at_top(image("Stripe%d" % i, "UI/white", wh=(width, row_h - 4), color="#eef2f7ff"), 0, y))
        children.append(at_top(text(fig + "Label", key, font, align="left", wh=(label_w, row_h - 10)), label_x, y))
        for d, x in enumerate(columns):
            children.append(at_top(text(fig + str(d), None, font, bold=True, wh=(columns[1] - columns[0] - 8, row_h - 10),
                                        fit=16), x, y))
    return content(name, width, 100 + row_h * 9 - row_h / 2 + 10, children, active)


def statistics():
    por = stats_content("rectPor", 900, 330, COLUMNS, 96, 34, True)
    lan = stats_content("rectLan", 1360, 560, [-30, 255, 540], 54, 30, False)
    reset = button("reset", "UI/btn_red", "重置统计", (0, 0), (460, 110))
    reset.update(anchorMin=[0.5, 0], anchorMax=[0.5, 0], pos=[0, 88])
    return panel_root("statistics", [body((960, 1240), (1500, 880), [
        title("统计", 600), close_button((0, 0)) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]},
        scroll(145, solver.STATS_BOTTOM, [por, lan], "Viewport/rectPor"), reset, solver.stats_deal_number(),
    ])])


# --- new game, no move ---

def new_game(name, title_key, message_key):
    kids = [title(title_key, 520), close_button((0, 0)) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]}]
    y0 = 30
    if message_key:
        kids.append(text("Message", message_key, 38, color=INK, wrap=True, pos=(0, 70), wh=(760, 150), fit=22))
        y0 = -80
    kids += [button("RandomGame", "UI/btn_green", "随机新游戏", (0, y0 - 10), (640, 130), size=46),
             button("RePlayGame", "UI/btn_blue", "重玩本局", (0, y0 - 170), (640, 130), size=46)]
    height = 740 if message_key else 560
    kids, height = solver.with_deal_number_rows(kids, y0 - 170, height)
    return panel_root(name, [body((860, height), (900, height), kids)])


# --- confirmation ---

def confirm():
    return panel_root("confirm", [
        node("BlackMask", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
             image={"sprite": "UI/white", "color": "#00000066", "raycast": True}, button={}),
        body((860, 520), (900, 520), [
            text("Message", None, 44, wrap=True, pos=(0, 80), wh=(760, 230), fit=24),
            button("cancel", "UI/btn_gray", "取消", (-195, -150), (340, 120), color=INK),
            button("yes", "UI/btn_green", "确定", (195, -150), (340, 120)),
        ]),
    ])


# --- tutorial ---

def novice_guide():
    # Five pages of rules, then the desktop keys.
    pages = [{"text": "新手引导%d" % (i + 1), "sprite": "page%d" % i} for i in range(6)]
    image_node = image("ContentImage", "guide0", wh=(800, 560), aspect=True)
    image_node.update(anchorMin=TOP, anchorMax=TOP, pos=[0, -300],
                      layouts=[{"ids": PORTRAIT, "size": [800, 560], "pos": [0, -300]},
                               {"ids": LANDSCAPE, "size": [760, 532], "pos": [-370, -280]}])
    text_node = text("ContentText", None, 42, wrap=True, align="top", wh=(840, 300), fit=24)
    text_node.update(anchorMin=TOP, anchorMax=TOP, pos=[0, -760],
                     layouts=[{"ids": PORTRAIT, "size": [840, 300], "pos": [0, -760]},
                              {"ids": LANDSCAPE, "size": [640, 500], "pos": [400, -290]}])
    page = node("Content", anchorMin=TOP, anchorMax=TOP, pivot=[0.5, 1], size=[900, 920],
                layouts=[{"ids": PORTRAIT, "size": [900, 920], "pivot": [0.5, 1], "pos": [0, 0]},
                         {"ids": LANDSCAPE, "size": [1500, 560], "pivot": [0.5, 1], "pos": [0, 0]}],
                children=[image_node, text_node])
    nav = node("Nav", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pos=[0, 100], size=[800, 130], children=[
        node("leftButton", pos=[-330, 0], size=[120, 120], image={"sprite": "UI/arrow_left", "raycast": True}, button={}),
        node("DotsBack", size=[300, 52], image={"sprite": "UI/counter_strip", "color": "#8796adff", "raycast": False}),
        node("Dots", size=[420, 40], children=[image("point", "UI/page_dot", wh=(28, 28))]),
        node("rightButton", pos=[330, 0], size=[120, 120], image={"sprite": "UI/arrow_right", "raycast": True}, button={}),
    ])
    root = panel_root("noviceguide", [body((960, 1300), (1600, 960), [
        title("游戏规则", 600), close_button((0, 0)) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]},
        scroll(160, 200, [page], "Viewport/Content"), nav,
    ])])
    root["data"]["pages"] = pages
    root["sprites"] = {"page%d" % i: "guide%d" % i for i in range(6)}
    return root


# --- preview of a new theme picture ---
# Its lights are cells of this archive's own "Lights" atlas, decoded only while it shows.

def show_res():
    stage = node("Stage", size=[1000, 1000],
                 layouts=[{"ids": PORTRAIT, "size": [1000, 1000], "pos": [0, 60]},
                          {"ids": LANDSCAPE, "size": [1000, 1000], "pos": [0, 20]}],
                 layoutOptions={"changeType": 1},
                 children=[
                     image("Light", "Lights/light_rays", wh=(900, 900), color="#fff3c0ff"),
                     image("Glow", "Lights/light_glow", wh=(620, 620)),
                     image("Res", "UI/white", wh=(360, 546), aspect=True),
                     text("Caption", "解锁成功！", 56, color=WHITE, bold=True, pos=(0, -380), wh=(900, 90)),
                 ])
    return node("showres", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                data={"buttonClick": True, "forChild": False}, children=[stage])


# --- mask, message strip, floating button ---

def mask():
    return node("BlackMask", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                image={"sprite": "UI/white", "color": "#000000a0", "raycast": True}, button={},
                group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                data={"buttonClick": True, "forChild": False})


def message():
    return node("Message", size=[900, 110],
                image={"sprite": "UI/counter_strip", "color": "#18202cf0", "raycast": False},
                layouts=[{"ids": PORTRAIT, "size": [900, 110], "pos": [0, -780]},
                         {"ids": LANDSCAPE, "size": [1100, 110], "pos": [0, -470]}],
                layoutOptions={"changeType": 1},
                children=[text("Text", None, 40, color=WHITE, wh=(840, 96), fit=20)])


def floating_window():
    return node("FloatingWindow", anchorMin=[0, 0.5], anchorMax=[0, 0.5], size=[170, 200],
                layouts=[{"ids": [0], "size": [170, 200], "refAnchor": [-0.5, 0], "pos": [100, -420]},
                         {"ids": [1], "size": [170, 200], "refAnchor": [0.5, 0], "pos": [-100, -420]},
                         {"ids": [2], "size": [170, 200], "refAnchor": [-0.5, 0], "pos": [110, -180]},
                         {"ids": [3], "size": [170, 200], "refAnchor": [0.5, 0], "pos": [-110, -180]}],
                layoutOptions={"changeType": 1},
                group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                children=[
                    node("Button", pos=[0, 20], size=[150, 150], image={"sprite": "UI/icon_apps", "raycast": True},
                         button={}),
                    node("LabelBack", pos=[0, -78], size=[170, 50],
                         image={"sprite": "UI/counter_strip", "color": "#18202cd0", "raycast": False},
                         children=[text("Label", "更多游戏", 28, color=WHITE, bold=True, wh=(156, 44), fit=14)]),
                ])


def main():
    write_archive(BUNDLE, "mask", [("mask", mask())])
    write_archive(BUNDLE, "settings", [("settings", settings())])
    write_archive(BUNDLE, "statistics", [("statistics", statistics())])
    write_archive(BUNDLE, "newgame", [("newgame", new_game("newgame", "新游戏", None))])
    write_archive(BUNDLE, "hintnewgame", [("hintnewgame", new_game("hintnewgame", "没有可走的牌了", "没有可走的牌了，牌堆也发完了。可以撤销几步，或者开始新游戏。"))])
    write_archive(BUNDLE, "confirm", [("confirm", confirm())])
    write_archive(BUNDLE, "noviceguide", [("noviceguide", novice_guide())])
    write_archive(BUNDLE, "showres", [("showres", show_res())])
    write_archive(BUNDLE, "message", [("Message", message())])
    write_archive(BUNDLE, "floatwindow", [("FloatingWindow", floating_window())])
    write_archive(BUNDLE, "panelres", [("UITopPanel", top_bar()), ("UIBottomPanel", bottom_bar())])
    services.write(BUNDLE)
    magic.write(BUNDLE)
    toast.write(BUNDLE)
    theme.main(BUNDLE)
    win.write(BUNDLE)
    solver.main(BUNDLE)



# --- the two bars: sized to their bands by the game, laid out inside by anchors ---

BAR_BUTTONS = [("setting", "UI/icon_setting", "设置"), ("theme", "UI/icon_theme", "主题"),
               ("newgame", "UI/icon_newgame", "新游戏"), ("hint", "UI/icon_hint", "提示"), ("undo", "UI/icon_undo", "撤销")]


def stretch(name, lo, hi, **kw):
    return node(name, anchorMin=lo, anchorMax=hi, size=[0, 0], **kw)


def bar_label(name, key, lo, hi, align="center"):
    n = stretch(name, lo, hi, text={"text": "", "size": 96, "fitMin": 8, "color": "#ffffffe6", "align": align,
                                    "wrap": False})
    if key:
        n["data"] = {"langKey": key}
    return n


def bottom_bar():
    buttons = []
    for i, (name, icon, key) in enumerate(BAR_BUTTONS):
        buttons.append(stretch(name, [i / 5, 0], [(i + 1) / 5, 1],
                               image={"sprite": "UI/white", "color": "#ffffff00", "raycast": True},
                               button={"target": "Icon"}, group={}, children=[
                                   stretch("Icon", [0, 0.41], [1, 0.91],
                                           image={"sprite": icon, "raycast": False, "preserveAspect": True}),
                                   bar_label("Label", key, [0.02, 0.05], [0.98, 0.33]),
                               ]))
    return node("BottomBarHolder", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0], size=[1080, 96], children=[
        stretch("UIBottomPanel", [0, 0], [1, 1], pivot=[0.5, 0],
                image={"sprite": "UI/bar_bottom", "raycast": True}, group={},
                children=[stretch("Buttons", [0, 0], [1, 1], children=buttons)]),
        # A button's key, shown above it while the mouse rests on it.
        node("Tooltip", size=[300, 56], active=False,
             image={"sprite": "UI/counter_strip", "color": "#18202cf0", "raycast": False},
             children=[stretch("Text", [0.06, 0.1], [0.94, 0.9],
                               text={"text": "", "size": 30, "fitMin": 10, "color": "#ffffffff",
                                     "align": "center", "wrap": False})]),
    ])


def top_bar():
    return node("UITopPanel", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], size=[1080, 96],
                image={"sprite": "UI/bar_top", "raycast": False}, children=[
                    node("Texts", size=[1080, 96], children=[
                        bar_label("Score", None, [0, 0.25], [1 / 3, 0.75]),
                        bar_label("Time", None, [1 / 3, 0.25], [2 / 3, 0.75]),
                        bar_label("Moves", None, [2 / 3, 0.25], [1, 0.75]),
                        # Shown in place of the labels when the bar is too narrow for them.
                        bar_icon("ScoreIcon", "UI/icon_score"),
                        bar_icon("TimeIcon", "UI/icon_time"),
                        bar_icon("MovesIcon", "UI/icon_moves"),
                    ])])


def bar_icon(name, sprite):
    return node(name, size=[48, 48], active=False, image={"sprite": sprite, "raycast": False, "preserveAspect": True})


if __name__ == "__main__":
    main()
