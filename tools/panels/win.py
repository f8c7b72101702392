"""The win banner, the win panel, the coin strip, the reward panel and the wand shop.

The trophy, the ribbon, the rays, the lights and the record's sweep are cells of the "WinArt"
atlas in the win panel's and the banner's own archives, and the reward panel's light of its own
"Lights" atlas, not of the shared interface atlas, so that nothing of them is decoded before a
game is won."""
from common import INK, MUTED, WHITE, body, button, close_button, image, node, panel_root, text, title, write_archive

GOLD = "#ffd34dff"
AMBER = "#b8741aff"


def literal(n, value):
    """A text node whose text is fixed in the template (numbers, signs)."""
    n["text"]["text"] = value
    return n


def sparkle(name, pos, sprite="UI/particle_star"):
    return node(name, pos=list(pos), size=[10, 10],
                particles={"sprite": sprite, "count": 26, "lifetime": [0.8, 1.6], "speed": [260, 520],
                           "spin": [-180, 180], "direction": 90, "spread": 150, "gravity": -420,
                           "size": [44, 44], "startScale": 1.0, "endScale": 0.2, "fade": True})


def stat_row(name, key, y):
    return node(name + "Row", pos=[0, y], size=[760, 86], children=[
        image("Back", "UI/panel_inner", wh=(760, 86), color="#eef2f7ff"),
        text(name + "Label", key, 40, color=MUTED, align="left", pos=(-150, 0), wh=(400, 70)),
        literal(text(name + "Value", None, 46, color=INK, align="right", bold=True, pos=(190, 0), wh=(320, 70)), "0"),
    ])


def win_panel():
    letters = [image("Star%d" % i, "UI/star_on", pos=(-250 + 125 * i if i < 2 else 0, 0), wh=(52, 52))
               for i in range(4)]
    # Two stars each side of the word, jumping in turn.
    for i, x in enumerate([-290, -225, 225, 290]):
        letters[i]["pos"] = [x, 0]
    record = node("NewRecord", pos=[0, 300], size=[700, 90], children=[
        # The sweep runs -540..540 inside a node squeezed to the ribbon's width.
        node("Sweep", size=[640, 84], scale=[0.36, 1, 1], children=[
            image("AdtiveLight", "WinArt/light_sweep", wh=(180, 110), color="#ffffffa0"),
        ]),
        image("Ribbon", "UI/counter_strip", wh=(420, 84), color="#e8494fff"),
        text("Word", "新纪录", 46, color=WHITE, bold=True, wh=(380, 74)),
        node("Letters", size=[700, 90], children=letters),
    ])
    award = node("AwardRow", pos=[0, -185], size=[760, 110], children=[
        image("AwardBack", "UI/counter_strip", wh=(360, 100), color="#2b3446ff"),
        node("CoinOrigin", pos=[-110, 0], size=[90, 90], image={"sprite": "UI/coin", "raycast": False}),
        literal(text("AwardValue", None, 54, color=GOLD, bold=True, align="left", pos=(40, 0), wh=(180, 80)), "0"),
        image("X10Logo", "UI/badge_x10", pos=(230, 20), wh=(120, 80), active=False),
        node("TipsButton", pos=[330, 0], size=[80, 80], image={"sprite": "UI/icon_hint", "raycast": True, "color": "#8796adff"},
             button={}),
    ])
    tips = node("Tips", pos=[0, -300], size=[640, 130], children=[
        image("Bubble", "UI/tips_bubble", wh=(640, 110)),
        image("Arrow", "UI/tips_arrow", pos=(0, -68), wh=(44, 30), rot=[0, 0, 180]),
        text("TipsText", "点击继续领取金币", 34, color=INK, wrap=True, wh=(600, 96), fit=18),
    ])
    buttons = node("Buttons", pos=[0, -440], size=[800, 160], children=[
        image("ContinueGlow", "WinArt/light_glow", wh=(480, 240), color="#fff7c8ff"),
        image("VideoGlow", "WinArt/light_glow", pos=(193.5, 0), wh=(480, 240), color="#fff7c8ff"),
        button("continue", "UI/btn_green", "继续", (0, 0), (360, 130), size=48),
        node("video", pos=[193.5, 0], size=[360, 130], image={"sprite": "UI/btn_orange", "raycast": True}, button={},
             active=False, children=[
                 image("Icon", "UI/icon_video", pos=(-80, 0), wh=(84, 84)),
                 image("Badge", "UI/badge_x10", pos=(60, 0), wh=(130, 84)),
             ]),
    ])
    # The turning rays behind the trophy are cut to the panel's face, inside its frame's soft edge
    # (the code gives this node its mask), so they never spill over the bars or the table.
    rays = node("RaysClip", anchorMin=[0, 0], anchorMax=[1, 1], size=[-44, -44], children=[
        # Where the trophy stands: the panel's top less 110, the cut's top less 88.
        node("RaysAnchor", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pos=[0, -88], size=[900, 400], children=[
            image("PointLight", "WinArt/light_rays", wh=(820, 820), color="#ffe9a0c0"),
        ]),
    ])
    top = node("Top", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pos=[0, -110], size=[900, 400], children=[
        image("Trophy", "WinArt/win_trophy", pos=(0, 20), wh=(300, 300), aspect=True),
        sparkle("SparksLeft", (-250, 40)),
        sparkle("SparksRight", (250, 40), "UI/spark"),
    ])
    kids = [
        rays,
        top,
        record,
        stat_row("Time", "时间", 190),
        stat_row("Move", "移动", 100),
        stat_row("Score", "分数", 10),
        stat_row("Best", "最高分", -80),
        award,
        buttons,
        tips,
    ]
    return panel_root("win", [body((940, 1240), (940, 1240), kids, fit=[0.04, 0.12])])


def win_banner():
    # The stage grows in; the picture inside it fits the screen.
    picture = node("Picture", size=[1000, 1000], data={"fitInside": 0.02}, children=[
        image("Rays", "WinArt/win_rays", wh=(1000, 1000), color="#fff1b0c0"),
        image("Trophy", "WinArt/win_trophy", pos=(0, 90), wh=(380, 380), aspect=True),
        node("Ribbon", pos=[0, -170], size=[860, 200], image={"sprite": "WinArt/win_ribbon", "raycast": False},
             children=[text("Title", "你赢了！", 76, color=WHITE, bold=True, pos=(0, 12), wh=(620, 110), fit=30)]),
    ])
    stage = node("Stage", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0], data={"showTime": 0.5, "holdTime": 1.5},
                 children=[picture])
    return node("winAni", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0], children=[stage])


def coin_strip():
    # At the top right under the bar; the code slides it out to the right by its x.
    strip = node("root", anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], pos=[0, -130], size=[300, 100],
                 layouts=[{"ids": [0, 1, 2, 3], "size": [300, 100], "pivot": [1, 1], "refAnchor": [0.5, 0.5],
                           "pos": [0, -130]}],
                 layoutOptions={"changeType": 1},
                 image={"sprite": "UI/counter_strip", "color": "#1d2534e8", "raycast": True},
                 children=[
                     node("target", pos=[-95, 0], size=[76, 76], image={"sprite": "UI/coin", "raycast": False}),
                     literal(text("text", None, 44, color=GOLD, bold=True, align="left", pos=(20, 0), wh=(140, 70)),
                             "0"),
                     node("add", pos=[-200, 0], size=[84, 84], image={"sprite": "UI/btn_plus", "raycast": True},
                          button={}, group={"alpha": 0, "interactable": True, "blocksRaycasts": True}),
                 ])
    coins = [node("Coin%d" % i, size=[80, 80], scale=[0, 0, 1], image={"sprite": "UI/coin", "raycast": False})
             for i in range(10)]
    root = panel_root("coincount", [strip] + coins)
    return root


def get_coin():
    kids = [
        image("Light", "Lights/light_rays", pos=(0, 90), wh=(700, 700), color="#ffe9a0c0"),
        node("CoinOrigin", pos=[0, 90], size=[260, 260], image={"sprite": "UI/coin_stack", "raycast": False,
                                                                "preserveAspect": True}),
        literal(text("CoinCount", None, 80, color=AMBER, bold=True, pos=(0, -140), wh=(500, 110)), "+0"),
        button("GetButton", "UI/btn_green", "领取", (0, -290), (420, 130), size=48),
    ]
    return panel_root("getcoin", [body((820, 820), (820, 820), kids)])


def shop_row(name, y, count, sprite, label, price=None):
    kids = [
        image("Back", "UI/panel_inner", wh=(780, 170), color="#eef2f7ff"),
        image("Wand", "UI/icon_magic", pos=(-300, 0), wh=(110, 110), aspect=True),
        literal(text("Count", None, 52, color=INK, bold=True, align="left", pos=(-130, 0), wh=(200, 80)),
                "×%d" % count),
    ]
    face = [image("Icon", "UI/icon_video" if price is None else "UI/coin", pos=(-75, 0), wh=(70, 70))]
    if price is None:
        face.append(text("Label", label, 42, color=WHITE, bold=True, pos=(40, 0), wh=(170, 80), fit=20))
    else:
        face.append(literal(text("Label", None, 46, color=WHITE, bold=True, pos=(40, 0), wh=(170, 80)), str(price)))
    kids.append(node(name, pos=[210, 0], size=[300, 120], image={"sprite": sprite, "raycast": True}, button={},
                     children=face))
    return node(name + "Row", pos=[0, y], size=[780, 170], children=kids)


def magic_shop():
    kids = [
        title("魔棒商店", 600),
        close_button((0, 0)) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]},
        shop_row("video1", 230, 1, "UI/btn_orange", "免费"),
        shop_row("buy1", 40, 1, "UI/btn_green", None, 99),
        shop_row("buy6", -150, 6, "UI/btn_green", None, 499),
        shop_row("buy12", -340, 12, "UI/btn_green", None, 899),
    ]
    return panel_root("magicshop", [body((920, 1060), (920, 1060), kids)])


def write(bundle):
    write_archive(bundle, "winani", [("winAni", win_banner())])
    write_archive(bundle, "win", [("win", win_panel())])
    write_archive(bundle, "coincount", [("coincount", coin_strip())])
    write_archive(bundle, "getcoin", [("getcoin", get_coin())])
    write_archive(bundle, "magicshop", [("magicshop", magic_shop())])
