"""Templates of the services: the rating prompt and its two invitations, and the archive
"localad" with the cross-promotion, the house video and the loading cover."""
from common import (INK, LANDSCAPE, PORTRAIT, WHITE, body, button, close_button, image, node, panel_root, text,
                    title, write_archive)

CORNER = {"anchorMin": [1, 1], "anchorMax": [1, 1], "pos": [-70, -83]}
PROMO_SPRITES = {"portrait": "promo_portrait", "landscape": "promo_landscape"}


def star(k, x):
    return node("star%d" % k, pos=[x, 0], size=[132, 132], image={"sprite": "UI/star_off", "raycast": True},
                button={}, children=[image("Star", "UI/star_on", wh=(132, 132), color="#ffffff00")])


def feedback():
    stars = node("Stars", pos=[0, -20], size=[760, 140], children=[star(k, (k - 2) * 150) for k in range(5)])
    return panel_root("feedback", [body((860, 800), (900, 760), [
        title("评价我们", 560), close_button((0, 0)) | CORNER,
        text("Content", "喜欢这个游戏吗？给我们打个分吧！", 44, wrap=True, pos=(0, 170), wh=(740, 190), fit=24),
        stars,
        button("Commit", "UI/btn_green", "提交", (0, -250), (520, 130), size=48),
    ])])


def invitation(name, message_key, action_key, sprite):
    return panel_root(name, [body((860, 720), (900, 680), [
        title("评价我们", 560), close_button((0, 0)) | CORNER,
        text("Message", message_key, 44, wrap=True, pos=(0, 90), wh=(740, 260), fit=24),
        button("commit", sprite, action_key, (0, -210), (560, 130), size=46),
    ])])


def local_it_ad():
    """The cross-promotion: the picture over a dark backdrop; a tap anywhere goes to the store."""
    root = node("LocalItAD", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                image={"sprite": "UI/white", "color": "#05140eff", "raycast": True}, button={},
                group={"alpha": 0, "interactable": False, "blocksRaycasts": False},
                children=[node("Picture", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                               image={"sprite": "UI/white", "raycast": False, "preserveAspect": True})])
    root["sprites"] = PROMO_SPRITES
    return root


def house_video():
    """The rewarded house video: the promotion picture, the seconds left and a close button."""
    corner = {"anchorMin": [1, 1], "anchorMax": [1, 1]}
    root = node("HouseVideo", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                image={"sprite": "UI/white", "color": "#05140eff", "raycast": True},
                children=[
                    node("Picture", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0],
                         image={"sprite": "UI/white", "raycast": False, "preserveAspect": True}),
                    node("Countdown", pos=[-110, -100], size=[120, 120], **corner,
                         image={"sprite": "UI/badge", "color": "#18202ce0", "raycast": False},
                         children=[text("Text", None, 60, color=WHITE, bold=True, wh=(110, 100))]),
                    node("Done", pos=[-110, -100], size=[120, 120], active=False, **corner,
                         image={"sprite": "UI/check", "raycast": False}),
                    node("CloseButton", pos=[-250, -100], size=[104, 104], **corner,
                         image={"sprite": "UI/btn_close", "raycast": True}, button={}),
                ])
    root["sprites"] = PROMO_SPRITES
    return root


def loading_cover():
    return node("AdLoading", anchorMin=[0, 0], anchorMax=[1, 1], size=[0, 0], active=False,
                image={"sprite": "UI/white", "color": "#000000c8", "raycast": True},
                children=[text("Text", "加载中…", 52, color=WHITE, bold=True, wh=(800, 100))])


def write(bundle):
    write_archive(bundle, "feedback", [("feedback", feedback())])
    write_archive(bundle, "feedback1", [("feedback1", invitation(
        "feedback1", "谢谢！能在商店里给我们一个好评吗？", "去评分", "UI/btn_orange"))])
    write_archive(bundle, "feedback2", [("feedback2", invitation(
        "feedback2", "谢谢！告诉我们怎样能让游戏更好吧。", "写邮件", "UI/btn_blue"))])
    write_archive(bundle, "localad", [("LocalItAD", local_it_ad()), ("HouseVideo", house_video()),
                                      ("AdLoading", loading_cover())])
