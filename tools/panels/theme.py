"""The theme panel: three pages of picture toggles (backgrounds, card faces, card backs), a page
selector for portrait (a row of tabs) and one for landscape (a column of tabs), the lock laid over
a priced item and the toggle of the player's own picture.

The grids are arranged by the panel's code from the "grid" record of each page's content: cell
size, spacing, padding and the column count per orientation. Every cell has a card's proportions,
so the thumbnails of backgrounds, faces and backs line up alike.
"""
from common import (INK, LANDSCAPE, MUTED, PORTRAIT, WHITE, body, close_button, image, node, panel_root, tab,
                    text, title, write_archive)

TOP = [0.5, 1]
PAGES = [("bg", "背景", 5), ("face", "牌面", 2), ("back", "牌背", 7)]
# Cell sizes keep the card's width over height (0.66046).
GRIDS = {
    "bg": {"cell": [230, 348], "cellLandscape": [180, 273], "spacing": [36, 40], "padding": [34, 40],
           "columns": [3, 6]},
    "face": {"cell": [300, 454], "cellLandscape": [300, 454], "spacing": [80, 40], "padding": [44, 40],
             "columns": [2, 2]},
    "back": {"cell": [196, 297], "cellLandscape": [170, 257], "spacing": [32, 36], "padding": [34, 40],
             "columns": [4, 6]},
}
BODY_POR, BODY_LAN = (980, 1520), (1720, 940)
# Insets of the pages inside the body: top, bottom, left, right.
INSET_POR = (270, 40, 30, 30)
INSET_LAN = (160, 40, 340, 40)


def stretched(name, inset, **kw):
    top, bottom, left, right = inset
    return node(name, anchorMin=[0, 0], anchorMax=[1, 1], size=[-(left + right), -(top + bottom)],
                pos=[(left - right) / 2, (bottom - top) / 2], **kw)


def picture_toggle(name, group, cell, active=True):
    """A cell: a light card, the thumbnail inside it and, when on, a blue frame with a tick. The
    parts stretch with the cell, whose size the grid sets per orientation."""
    return node(name, size=list(cell), active=active,
                image={"sprite": "UI/panel_inner", "raycast": True},
                toggle={"isOn": False, "group": group, "graphic": "Selected"},
                children=[
                    image("Picture", "UI/white", wh=(-22, -22), color="#ffffffff", aspect=True)
                    | {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                    node("Selected", anchorMin=[0, 0], anchorMax=[1, 1], size=[14, 14], children=[
                        image("Frame", "UI/select_frame", wh=(0, 0)) | {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                        image("Tick", "UI/check", pos=(-26, 26), wh=(60, 60)) | {"anchorMin": [1, 0], "anchorMax": [1, 0]},
                    ]),
                ])


def add_cell(name, cell, key):
    return node(name, size=list(cell), image={"sprite": "UI/panel_inner", "color": "#e3e9f2ff", "raycast": True},
                button={}, children=[
                    image("Icon", "UI/icon_add", pos=(0, 34), wh=(96, 96), aspect=True),
                    text("Label", key, 28, color=MUTED, bold=True, pos=(0, 50), wh=(-20, 90), wrap=True, fit=14)
                    | {"anchorMin": [0, 0], "anchorMax": [1, 0]},
                ])


def page(index, kind, count):
    grid = GRIDS[kind]
    content_path = "Viewport/Content"
    group = "Body/Page%d/Scroll/%s" % (index, content_path)
    cells = [picture_toggle("%s%d" % (kind, i), group, grid["cell"]) for i in range(count)]
    if kind == "bg":
        cells.append(add_cell("addBackground", grid["cell"], "自定义图片"))
    if kind == "back":
        cells.append(add_cell("addCardBack", grid["cell"], "自定义图片"))
    content = node("Content", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1], pos=[0, 0], size=[0, 800],
                   toggleGroup={"allowSwitchOff": False}, data={"grid": grid}, children=cells)
    scroll = node("Scroll", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                  image={"sprite": "UI/white", "color": "#ffffff00", "raycast": True}, scroll={"content": content_path},
                  children=[node("Viewport", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0], children=[content])])
    n = stretched("Page%d" % index, INSET_POR, active=index == 0, children=[scroll])
    n["layouts"] = [{"ids": PORTRAIT, "size": n["size"], "pos": n["pos"]},
                    {"ids": LANDSCAPE, "size": stretched("x", INSET_LAN)["size"], "pos": stretched("x", INSET_LAN)["pos"]}]
    n["layoutOptions"] = {"changeType": 0}
    return n


def selectors():
    por_w, gap = 290, 22
    por_tabs = [tab("menu%d" % i, key, ((i - 1) * (por_w + gap), 0), (por_w, 104), "Body/menuToggles")
                for i, (_, key, _) in enumerate(PAGES)]
    por = node("menuToggles", anchorMin=TOP, anchorMax=TOP, pos=[0, -200], size=[3 * por_w + 2 * gap, 110],
               toggleGroup={"allowSwitchOff": False}, children=por_tabs)
    lan_h, lan_gap = 120, 26
    lan_tabs = [tab("menuLan%d" % i, key, (0, -(i - 1) * (lan_h + lan_gap)), (270, lan_h), "Body/menuTogglesLan")
                for i, (_, key, _) in enumerate(PAGES)]
    lan = node("menuTogglesLan", anchorMin=[0, 0.5], anchorMax=[0, 0.5], pos=[190, -60],
               size=[280, 3 * lan_h + 2 * lan_gap], toggleGroup={"allowSwitchOff": False}, active=False,
               children=lan_tabs)
    return [por, lan]


def theme():
    shell = body(BODY_POR, BODY_LAN, [
        title("主题", 600),
        close_button((0, 0)) | {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]},
        *selectors(),
        *[page(i, kind, count) for i, (kind, _, count) in enumerate(PAGES)],
        node("DropHintBand", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pos=[0, 44], size=[900, 44],
             children=[text("DropHint", "也可以把图片拖到窗口里", 28, color=MUTED, wh=(900, 40), fit=16)]),
    ])
    # In landscape the coin strip stands at the screen's top right, where the panel's close button
    # would be: the panel keeps clear of it above and below.
    shell["data"] = {"fitInside": {"portrait": 0.04, "landscape": [0.04, 0.2]}}
    return panel_root("theme", [shell])


def lock_mask():
    """Laid over a priced item: the whole cell answers, showing a padlock and the price in coins."""
    return node("lockMask", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                image={"sprite": "UI/white", "color": "#1b2230a0", "raycast": True}, button={}, children=[
                    image("Lock", "UI/lock", pos=(0, 30), wh=(110, 110), aspect=True),
                    node("PriceTag", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pos=[0, 46], size=[170, 62],
                         image={"sprite": "UI/counter_strip", "color": "#18202cf0", "raycast": False}, children=[
                             image("Coin", "UI/coin", pos=(-52, 0), wh=(44, 44), aspect=True),
                             text("Price", None, 34, color="#ffd45cff", bold=True, pos=(20, 0), wh=(100, 52), fit=18),
                         ]),
                ])


def user_toggle(name, kind):
    t = picture_toggle(name, None, GRIDS[kind]["cell"])
    del t["toggle"]["group"]
    return t


def main(bundle):
    write_archive(bundle, "theme", [("theme", theme()), ("lockMask", lock_mask()),
                                    ("bgTogglePFB", user_toggle("userBackground", "bg")),
                                    ("cbTogglePFB", user_toggle("userCardBack", "back"))])
