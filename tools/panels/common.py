"""Shared pieces of the interface templates: the look of panels, texts, buttons and switches.

The templates under assets/Bundle are the content the game reads; these helpers only keep their
look consistent. Run tools/panels/make.py after changing a panel and commit the JSON it writes.
Units are design pixels: portrait 1080 x 1920, landscape 1920 x 1080; y is up.
"""
import json
import os

INK = "#27313fff"        # body text on the light panel
MUTED = "#5f6b7cff"      # secondary text
WHITE = "#ffffffff"
PORTRAIT = [0, 1]
LANDSCAPE = [2, 3]


def node(name, **kw):
    n = {"name": name}
    n.update({k: v for k, v in kw.items() if v is not None})
    return n


def text(name, key, size, color=INK, align="center", pos=(0, 0), wh=(400, 60), wrap=False, bold=False,
         fit=None, anchor=None, **kw):
    t = {"text": "", "size": size, "color": color, "align": align, "wrap": wrap, "bold": bold}
    # Long translations shrink to their box, never past it.
    t["fitMin"] = fit if fit is not None else max(12, int(size * 0.55))
    n = node(name, pos=list(pos), size=list(wh), text=t, **kw)
    if anchor:
        n["anchorMin"], n["anchorMax"] = anchor, anchor
    if key:
        n["data"] = {"langKey": key}
    return n


def image(name, sprite, pos=(0, 0), wh=(100, 100), color=None, raycast=False, aspect=False, **kw):
    img = {"sprite": sprite, "raycast": raycast}
    if color:
        img["color"] = color
    if aspect:
        img["preserveAspect"] = True
    return node(name, pos=list(pos), size=list(wh), image=img, **kw)


def button(name, sprite, key, pos, wh, size=44, color=WHITE, children=None):
    kids = [text("Label", key, size, color=color, wh=(wh[0] - 40, wh[1] - 16), bold=True)] if key else []
    return node(name, pos=list(pos), size=list(wh), image={"sprite": sprite, "raycast": True}, button={},
                children=kids + (children or []))


def close_button(pos):
    return node("CloseButton", pos=list(pos), size=[104, 104], image={"sprite": "UI/btn_close", "raycast": True},
                button={})


def switch(name, key, pos, width):
    """A labelled row: the caption on the left, the on/off switch on the right."""
    return node(name + "Row", pos=list(pos), size=[width, 100], children=[
        text("Label", key, 42, align="left", pos=(-90, 0), wh=(width - 200, 90)),
        node(name, pos=[width / 2 - 80, 0], size=[148, 82],
             image={"sprite": "UI/switch_off", "raycast": True}, toggle={"isOn": False},
             sprites={"on": "UI/switch_on", "off": "UI/switch_off"}),
        image("Rule", "UI/white", pos=(0, -50), wh=(width, 2), color="#dfe4ebff"),
    ])


def tab(name, key, pos, wh, group):
    """One of several exclusive choices: grey when off, blue with white text when on."""
    return node(name, pos=list(pos), size=list(wh), image={"sprite": "UI/tab_off", "raycast": True},
                toggle={"isOn": False, "group": group, "graphic": "OnFace"},
                sprites={"on": "UI/tab_off", "off": "UI/tab_off"},
                children=[
                    text("Label", key, 38, wh=(wh[0] - 24, wh[1] - 12), bold=True),
                    node("OnFace", size=list(wh), image={"sprite": "UI/tab_on", "raycast": False}, children=[
                        text("Label", key, 38, color=WHITE, wh=(wh[0] - 24, wh[1] - 12), bold=True)]),
                ])


def body(por, lan, children, fit=True):
    """The card-like body of a panel, centred, scaled with the layout and sized per orientation."""
    n = node("Body", size=list(por), image={"sprite": "UI/panel_frame", "raycast": True},
             layouts=[{"ids": PORTRAIT, "size": list(por), "pos": [0, 0]},
                      {"ids": LANDSCAPE, "size": list(lan), "pos": [0, 0]}],
             layoutOptions={"changeType": 1},
             children=children)
    if fit:
        n["data"] = {"fitInside": 0.04 if fit is True else fit}
    return n


def title(key, width):
    return node("TitleBand", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], pos=[0, -28],
                size=[width, 110], image={"sprite": "UI/panel_title", "raycast": False},
                children=[text("Title", key, 54, color=WHITE, wh=(width - 80, 96), bold=True)])


def panel_root(name, children, route_children=True, interactable=False):
    """A full-screen root: the panel's group starts hidden and deaf, as its code expects."""
    return node(name, anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                group={"alpha": 0, "interactable": interactable, "blocksRaycasts": False},
                data={"buttonClick": True, "forChild": route_children}, children=children)


def write_archive(bundle, archive, templates):
    folder = os.path.join(bundle, archive)
    os.makedirs(folder, exist_ok=True)
    manifest_path = os.path.join(folder, "manifest.json")
    entries = []
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as f:
            entries = [e for e in json.load(f)["assets"] if e.get("type") != "template"]
    for name, tree in templates:
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(tree, f, ensure_ascii=False, indent=1)
            f.write("\n")
        entries.append({"name": name, "type": "template", "file": name + ".json"})
    with open(manifest_path, "w", encoding="utf-8") as f:
        json.dump({"assets": entries}, f, ensure_ascii=False, indent=1)
        f.write("\n")
