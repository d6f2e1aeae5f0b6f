#!/usr/bin/env python3
"""Writes the front end's content: the UI template "UIDead" with every screen, the boot, main
menu and menu scenes, and the fighters' portraits. Run it again after changing the HUD, the
controls or the roster (tools/content_gen/fighters.py), which it builds on.

    tools/front_end_content.py [content-dir]          write every file
    tools/front_end_content.py --check [content-dir]  list the files that are missing or differ; exit 1 if any
"""
import copy
import json
import os
import sys

from content_gen.common import dumps, write_file
from content_gen.fighters import FIGHTERS
from content_gen import ui_art

ARGS = [a for a in sys.argv[1:] if a != "--check"]
ROOT = os.path.normpath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", "content"))
RES = os.path.join(ROOT, "Resources")

# One look for every screen: dark blue panels, one warm accent, white text.
BACKDROP = "#0e1326"
PANEL = "#1b2547"
PANEL_EDGE = "#33447a"
ACCENT = "#ff8a1f"
SECOND = "#2f6fdc"
DANGER = "#d8423a"
GOOD = "#2fae5a"
TEXT = "#ffffff"
MUTED = "#aeb8d6"
COIN = "#ffd23f"

# The roster as the fighters' generator has it: display name, shirt, trousers, skin, hair.
ROSTER = [(f[1], f[2], f[3], f[4], f[6]) for f in FIGHTERS]
# Each fighter's build (width, height, limbs), hair style and headgear, for its figure on the card.
FIGURES = [(f[7], f[8], f[9]) for f in FIGHTERS]
PRICES = {n: 500 + 1000 * (n - 2) for n in range(2, 16)}

FILES = {}  # path under the content folder -> its text (or bytes, for pictures)


def write(path, doc):
    if path in FILES:
        raise SystemExit("written twice: " + path)
    FILES[path] = dumps(doc)


def write_bytes(path, data):
    if path in FILES:
        raise SystemExit("written twice: " + path)
    FILES[path] = data


def load(path):
    with open(os.path.join(RES, path)) as f:
        return json.load(f)


# --- UI building blocks -------------------------------------------------------------------

def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(color, raycast=False, sprite=None):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = {"asset": sprite}
    return c


def text(value, size=32, color=TEXT, align="center", font=None):
    t = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if font:
        t["font"] = font
    return t


def label(name, value, size=32, color=TEXT, align="center", r=None, font=None):
    return obj(name, [r or stretch(), text(value, size, color, align, font)])


def heading(name, value, size, color=TEXT, r=None):
    # Titles, captions and big figures in the display face, a little larger: it is a narrow one.
    return label(name, value, round(size * 1.15), color, "center", r, "display")


def call(target, component, method, argument=None):
    c = {"target": {"ref": target}, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def hide(target):
    return {"target": {"ref": target}, "method": "SetActive", "argument": False}


def button(name, caption, r, calls, color=ACCENT, size=34, caption_color=TEXT, interactable=True,
           children=None, active=True, extra=None):
    comps = [r, image(color, True, "UI/Kit/Button"), {"type": "Button", "interactable": interactable, "onClick": calls}]
    comps += extra or []
    kids = []
    if caption:
        kids.append(heading("Caption", caption, size, caption_color))
    kids += children or []
    return obj(name, comps, kids, active)


def panel(name, r, color=PANEL, children=None, active=True, extra=None):
    # Rounded with an edge and a shadow; one that fills its parent (a backdrop) stays flat.
    fills = r == stretch()
    return obj(name, [r, image(color, False, None if fills else "UI/Kit/Panel")] + (extra or []), children, active)


def icon(name, which, r, color=TEXT):
    return obj(name, [r, image(color, False, f"UI/Kit/Icon{which}")])


def title(value, y=-60):
    return heading("Title", value, 56, TEXT, rect((0.5, 1), (0.5, 1), (0, y), (900, 90)))


def coins_display(name="Coins", pos=(-40, -50)):
    return panel(name, rect((1, 1), (1, 1), pos, (240, 64), (1, 0.5)), PANEL_EDGE, [
        icon("Coin", "Coin", rect((0, 0.5), (0, 0.5), (36, 0), (44, 44)), COIN),
        obj("Amount", [rect((0, 0), (1, 1), (30, 0), (-70, 0)), text("0", 34, COIN, "center"), {"type": "GetCoins"}]),
    ])


def back_button(target, method, name="Back"):
    return button(name, None, rect((0, 1), (0, 1), (40, -50), (200, 72), (0, 0.5)),
                  [call(target, "UIManager", method)], SECOND, 30, children=[
                      icon("Icon", "Back", rect((0, 0.5), None, (42, 0), (44, 44))),
                      heading("Caption", "BACK", 30, TEXT, rect((0, 0), (1, 1), (30, 0), (-50, 0)))])


def screen(name, children, extra=None, color=None):
    comps = [stretch()] + ([image(color)] if color else []) + (extra or [])
    return obj(name, comps, children, False)


# --- Screens ------------------------------------------------------------------------------

def tile_marks():
    # Shown by the menu as the player's progress has it: a lock on a level not open yet, a star on
    # one already won.
    return [obj("Lock", [rect((1, 0), None, (-22, 22), (40, 40)), image("#ffffff", False, "UI/Kit/IconLock")], active=False),
            obj("Won", [rect((1, 1), None, (-20, -20), (42, 42)), image(COIN, False, "UI/Kit/IconStar")], active=False)]


def level_selection():
    pages = []
    buttons = []
    for page in range(2):
        kids = []
        # Seven to a row, clear of the page arrows at both edges.
        for i in range(14):
            n = page * 14 + i + 1
            col, row = i % 7, i // 7
            kids.append(button(f"Level{n}", str(n), rect((0.5, 0.5), None, (-450 + col * 150, 80 - row * 170), (124, 130)),
                               [call("", "UIManager", "LoadCharacterSelection", n)], ACCENT, 48, children=tile_marks()))
            buttons.append({"ref": f"LevelSelection/Panel{page + 1}/Level{n}", "component": "Button"})
        pages.append(obj(f"Panel{page + 1}", [stretch()], kids, page == 0))
    arrows = [
        button("Arrow1", ">", rect((1, 0.5), None, (-70, 0), (90, 150)), [call("", "UIManager", "OnSwitchPanel", 1)], SECOND, 60),
        button("Arrow2", "<", rect((0, 0.5), None, (70, 0), (90, 150)), [call("", "UIManager", "OnSwitchPanel", 2)], SECOND, 60, active=False),
    ]
    s = screen("LevelSelection", [title("SELECT LEVEL"), coins_display(), back_button("", "OnBackPressLevelSelection")] + pages + arrows +
               [label("Hint", "Win a level to open the next one", 26, MUTED, "center", rect((0.5, 0), None, (0, 60), (900, 50)))],
               color=BACKDROP)
    return s, buttons


def tournament_selection():
    kids, buttons = [], []
    for i in range(10):
        n = i + 1
        col, row = i % 5, i // 5
        kids.append(button(f"Stage{n}", f"STAGE\n{n}" if False else f"STAGE {n}", rect((0.5, 0.5), None, (-440 + col * 220, 90 - row * 200), (190, 150)),
                           [call("", "UIManager", "LoadCharacterSelection", n)], DANGER if n == 10 else ACCENT, 34,
                           children=tile_marks(),
                           interactable=(n != 10) and n == 1,
                           extra=[{"type": "Tween", "property": "scale", "from": 1, "to": 1.08, "duration": 0.45}]))
        buttons.append({"ref": f"TournamentSelection/Stages/Stage{n}", "component": "Button"})
    return screen("TournamentSelection", [title("TOURNAMENT"), coins_display(), back_button("", "OnBackPressLevelSelection"),
                                          obj("Stages", [stretch()], kids),
                                          label("Hint", "Lose a fight and the tournament starts again", 26, MUTED, "center",
                                                rect((0.5, 0), None, (0, 60), (900, 50)))], color=BACKDROP), buttons


def portrait_art(shirt, trousers, skin, hair, figure=((1.0, 1.0, 1.0), "crew", None)):
    # The fighter as its model shows it: build, hair style and headgear, in the model's colours
    # (in one shade for a locked fighter's silhouette).
    (wide, tall, thick), style, gear = figure
    legs_h, body_h = 60 * tall, 70 * tall
    body_top = 40 + legs_h / 2 + body_h
    head_y = body_top + 28
    parts = [
        panel("Legs", rect((0.5, 0), None, (0, 40 + legs_h / 2 - 30), (70 * thick, legs_h)), trousers),
        # Broad fighters broader, slight ones slighter, all clear of the card's edge.
        panel("Body", rect((0.5, 0), None, (0, body_top - body_h / 2), (90 + (wide - 1) * 50, body_h)), shirt),
        panel("Head", rect((0.5, 0), None, (0, head_y), (52, 56)), skin),
    ]
    top = head_y + 24
    hair_parts = {
        "bald": [],
        "crew": [("Hair", (0, top), (56, 14))],
        "short": [("Hair", (0, top - 2), (60, 20))],
        "spiky": [("Hair", (0, top), (56, 14))] + [("Spike%d" % i, ((i - 1) * 18, top + 14), (10, 18)) for i in range(3)],
        "mohawk": [("Hair", (0, top + 8), (12, 30))],
        "ponytail": [("Hair", (0, top), (56, 14)), ("Tail", (34, top - 26), (12, 40))],
        "long": [("Hair", (0, top), (60, 16)), ("Mane", (0, top - 40), (64, 44))],
        "topknot": [("Hair", (0, top), (56, 14)), ("Knot", (0, top + 14), (18, 14))],
    }[style]
    gear_parts = {
        None: [],
        "beanie": [("Beanie", (0, top + 2), (58, 22))],
        "headband": [("Headband", (0, top - 12), (56, 8))],
        "cap": [("Cap", (0, top + 2), (58, 16)), ("Peak", (-30, top - 4), (26, 6))],
        "hood": [("Hood", (0, top - 20), (68, 62))],
        "helmet": [("Helmet", (0, top - 4), (62, 34))],
    }[gear]
    # A mane or a hood hangs behind the head; the rest sits on it.
    behind = [p for p in hair_parts + gear_parts if p[0] in ("Mane", "Hood")]
    on_top = [p for p in hair_parts + gear_parts if p[0] not in ("Mane", "Hood")]
    colour = {"Beanie": shirt, "Cap": shirt, "Peak": shirt, "Hood": shirt, "Helmet": trousers, "Headband": trousers}
    as_panels = lambda ps: [panel(n, rect((0.5, 0), None, at, size), colour.get(n, hair)) for n, at, size in ps]
    return as_panels(behind) + parts + as_panels(on_top)


def character_selection():
    pages = [[], [], []]
    for idx, (fname, shirt, trousers, skin, hair) in enumerate(ROSTER):
        n = idx + 1
        page = idx // 5
        figure = FIGURES[idx]
        # Five to a page, clear of the page arrows on the left and the fighter's stand on the right.
        x = -466 + (idx % 5) * 152
        key = "Fighter1" if n == 1 else f"Wolve{n}"
        at = rect((0.5, 0.5), None, (x, 30), (134, 250))
        portrait = obj(key, [at, image("#10162e", True),
                             {"type": "UICharSelectionPortrait", "PlayerPrefab": {"asset": f"Fighters/Fighter{n}"},
                              "Border": {"ref": f"CharacterSelection/Panel{page + 1}/{key}/Border", "component": "Image"},
                              "BorderColorDefault": PANEL_EDGE, "BorderColorOver": "#7f9cff", "BorderColorHighlight": ACCENT,
                              "HUDPortrait": {"asset": f"UI/Portraits/Fighter{n}"}, "fighterName": fname, "id": idx}],
                       [panel("Border", rect((0, 0), (1, 1), (0, 0), (12, 12)), PANEL_EDGE),
                        panel("Card", stretch(), PANEL, portrait_art(shirt, trousers, skin, hair, figure)),
                        label("Name", fname.upper(), 21, TEXT, "center", rect((0.5, 0), None, (0, 220), (150, 40)))],
                       active=(n == 1))
        pages[page].append(portrait)
        if n > 1:
            lock = button(f"ButtonWolve{n}", None, at, [call("CharacterSelection", "CharSelection", "onUnlockCharacter", f"Wolve{n}")],
                          "#2a2f40", children=[
                              # The selection frame, as on a bought fighter's card, while its preview shows.
                              panel("Border", rect((0, 0), (1, 1), (0, 0), (12, 12)), PANEL_EDGE),
                              panel("Silhouette", stretch(), "#20253a",
                                    portrait_art("#3a4058", "#3a4058", "#3a4058", "#3a4058", figure)),
                              label("Name", fname.upper(), 21, MUTED, "center", rect((0.5, 0), None, (0, 220), (150, 40))),
                              panel("Lock", rect((0.5, 0), None, (0, 40), (90, 40)), "#8890a8", [label("Icon", "LOCKED", 18, "#20253a")]),
                              panel("Price", rect((0.5, 0), None, (0, -30), (134, 44)), "#00000080",
                                    [label("Amount", f"{PRICES[n]}", 28, COIN)])])
            pages[page].append(lock)
    kids = [heading("Title", "CHOOSE YOUR FIGHTER", 46, TEXT, rect((0.5, 1), None, (0, -50), (660, 80))),
            coins_display(), back_button("", "OnBackCharacterSelection")]
    for p in range(3):
        kids.append(obj(f"Panel{p + 1}", [stretch()], pages[p], p == 0))
    kids += [
        button("Arrow1", ">", rect((1, 0.5), None, (-60, 30), (80, 140)), [call("", "UIManager", "OnSwitchPanelcountry", 1)], SECOND, 56),
        button("Arrow2", "<", rect((0, 0.5), None, (60, 30), (80, 140)), [call("", "UIManager", "OnSwitchPanelcountry", 2)], SECOND, 56, active=False),
        button("Arrow3", ">", rect((1, 0.5), None, (-60, 30), (80, 140)), [call("", "UIManager", "OnSwitchPanelcountry", 3)], SECOND, 56, active=False),
        button("Arrow4", "<", rect((0, 0.5), None, (60, 30), (80, 140)), [call("", "UIManager", "OnSwitchPanelcountry", 4)], SECOND, 56, active=False),
        button("ContinueButton", "FIGHT!", rect((1, 0), None, (-230, 80), (360, 100)),
               [call("", "UIManager", "OnContinueButtonClick")], GOOD, 48),
        button("BuyButton", None, rect((1, 0), None, (-230, 80), (360, 100)),
               [call("CharacterSelection", "CharSelection", "UnlockButton")], COIN, children=[
                   label("Price", "0", 44, "#20253a", "center", rect((0, 0), (1, 1), (40, 0), (-80, 0))),
                   label("Buy", "BUY", 30, "#20253a", "left", rect((0, 0), (0.3, 1), (20, 0), (0, 0)))], active=False),
        panel("CoinError", stretch(), "#000000a0", [
            panel("Box", rect((0.5, 0.5), None, (0, 0), (640, 300)), PANEL, [
                heading("Message", "NOT ENOUGH COINS", 44, DANGER, rect((0.5, 1), None, (0, -70), (600, 70))),
                label("Detail", "Win fights to earn more", 28, MUTED, "center", rect((0.5, 0.5), None, (0, 0), (600, 50))),
                button("OK", "OK", rect((0.5, 0), None, (0, 60), (200, 80)), [hide("CharacterSelection/CoinError")], ACCENT, 36)])],
              active=False),
    ]
    return screen("CharacterSelection", kids, [
        {"type": "CharSelection", "ContinueButton": {"ref": "CharacterSelection/ContinueButton"},
         "BuyButton": {"ref": "CharacterSelection/BuyButton"}, "CoinError": {"ref": "CharacterSelection/CoinError"}}],
        color="#0e132600")


def rate_us():
    return screen("RateUsPopUp", [
        panel("Box", rect((0.5, 0.5), None, (0, 0), (720, 380)), PANEL, [
            heading("Question", "ENJOYING FISTLINE?", 48, TEXT, rect((0.5, 1), None, (0, -70), (680, 70))),
            label("Ask", "Rate us on the store: it helps a lot!", 28, MUTED, "center", rect((0.5, 0.5), None, (0, 10), (680, 50))),
            button("Yes", "RATE NOW", rect((0.5, 0), None, (150, 70), (260, 90)),
                   [call("", "UIManager", "OnRateusYes"), hide("RateUsPopUp")], GOOD, 34),
            button("No", "LATER", rect((0.5, 0), None, (-150, 70), (260, 90)),
                   [call("", "UIManager", "OnRateusNo"), hide("RateUsPopUp")], SECOND, 34)])],
        [{"type": "OnRateUsPanelShown"}], color="#000000b0")


def game_over():
    return screen("GameOver", [
        title("K.O.", -80),
        heading("Count", "5", 150, TEXT, rect((0.5, 0.5), None, (0, 70), (300, 180))),
        label("NoVideo", "No video available right now", 34, MUTED, "center", rect((0.5, 0.5), None, (0, 70), (800, 60))),
        button("ContinueButton", None, rect((0.5, 0.5), None, (0, -110), (420, 130)),
               [call("GameOver", "GameOverScrn", "ContinueForFree")], GOOD,
               children=[heading("Caption", "CONTINUE", 46, TEXT, rect((0, 0.35), (1, 1), (0, 0), (0, 0))),
                         label("Video", "watch a video", 22, "#e8ffe8", "center", rect((0, 0), (1, 0.35), (0, 0), (0, 0)))]),
        # Clear of the fight's banner along the bottom (75 units of the 720).
        button("MenuButton", "MENU", rect((0, 0), None, (40, 95), (200, 80), (0, 0)),
               [call("GameOver", "GameOverScrn", "BackToMenu")], SECOND, 32),
        obj("RestartHint", [rect((0.5, 0), None, (0, 125), (800, 50)), text("PUNCH OR KICK TO RESTART", 30, ACCENT),
                            {"type": "ButtonFlicker", "buttonText": {"ref": "GameOver/RestartHint", "component": "Text"}}]),
    ], [{"type": "GameOverScrn", "isGameOver": True,
         "countDownText": {"ref": "GameOver/Count", "component": "Text"},
         "noVideosAvailableText": {"ref": "GameOver/NoVideo", "component": "Text"},
         "ColorTransition": [[0, "#ffffff"], [0.5, ACCENT], [1, DANGER]], "speed": 3.5,
         "fader": {"ref": "Fader", "component": "UIFader"}, "continueButton": {"ref": "GameOver/ContinueButton"}}],
        color="#000000c8")


def level_complete():
    def row(name, y, caption, widget):
        return obj(name, [rect((0.5, 0.5), None, (0, y), (700, 60))], [
            label("Caption", caption, 34, MUTED, "left", rect((0, 0), (0.6, 1), (0, 0), (0, 0))),
            obj("Value", [rect((0.6, 0), (1, 1), (0, 0), (0, 0)), text("0", 40, COIN, "right")] + widget)])
    return screen("LevelComplete", [
        title("LEVEL COMPLETE!", -70),
        # The drawn figures come first: the products and the total read them when they show.
        row("Enemies", 160, "Enemies beaten", [{"type": "CoinsValue", "rangStart": 4, "rangeEnd": 13, "dataShouldbeaffected": 0}]),
        row("Strikes", 90, "Strike bonus", [{"type": "CoinsValue", "rangStart": 20, "rangeEnd": 81, "dataShouldbeaffected": 1}]),
        row("EnemyCoins", 20, "Enemies x 10", [{"type": "MultiplyScript", "multiplyValue": 10, "dataShouldbeaffected": 0}]),
        panel("Rule", rect((0.5, 0.5), None, (0, -25), (700, 3)), PANEL_EDGE),
        row("Total", -70, "BONUS COINS", [{"type": "SimpleMultiply"}]),
        coins_display("Wallet", (-40, -50)),
        # Clear of the fight's banner along the bottom.
        button("ContinueButton", "CONTINUE", rect((0.5, 0), None, (0, 140), (380, 100)),
               [call("", "UIManager", "gotoMain")], GOOD, 44),
    ], color="#0e1326e0")


def pause_panel():
    return obj("PausePanel", [stretch(), image("#000000b0", True)], [
        panel("Box", rect((0.5, 0.5), None, (0, 0), (560, 420)), PANEL, [
            heading("Paused", "PAUSED", 60, TEXT, rect((0.5, 1), None, (0, -70), (500, 80))),
            button("Resume", "RESUME", rect((0.5, 0.5), None, (0, 10), (360, 90)), [call("", "UIManager", "OnResume")], GOOD, 38),
            button("Menu", "MAIN MENU", rect((0.5, 0.5), None, (0, -110), (360, 90)), [call("", "UIManager", "gotoMain")], SECOND, 34)])],
        active=False)


def embedded(path, name):
    # A standalone canvas template as one screen of this UI: its root fills the UI.
    t = load(path)
    t = copy.deepcopy(t)
    comps = [c for c in t["components"] if c["type"] not in ("Canvas", "UIRect")]
    o = {"name": name, "active": False, "components": [stretch()] + comps, "children": t.get("children", [])}

    def reroot(node):
        if isinstance(node, dict):
            if "ref" in node and isinstance(node["ref"], str):
                node["ref"] = name + "/" + node["ref"] if node["ref"] else name
            for v in node.values():
                reroot(v)
        elif isinstance(node, list):
            for v in node:
                reroot(v)
    reroot(o["children"])
    reroot(o["components"])
    return o


def hud():
    h = embedded("UI/HUD.json", "HUD")
    h["components"] += [{"type": "HUDPlayerName", "playerName": {"ref": "HUD/PlayerHealthBar/Name", "component": "Text"}},
                        {"type": "HUDPlayerPortrait", "playerPortrait": {"ref": "HUD/Portrait", "component": "Image"}}]
    for c in h["children"]:
        if c["name"] == "PlayerHealthBar":
            for comp in c["components"]:
                if comp["type"] == "UIRect":
                    comp["anchoredPosition"] = [130, -30]
        if c["name"] in ("PlayerHealthBar", "EnemyHealthBar"):
            # Short enough to leave the pause button between them on a 4:3 screen.
            next(comp for comp in c["components"] if comp["type"] == "UIRect")["sizeDelta"] = [300, 60]
            # The part just lost stays, pale, for a moment and then drains away.
            bar = c["name"]
            slider = next(k for k in c["children"] if k["name"] == "Slider")
            fill_at = next(i for i, k in enumerate(slider["children"]) if k["name"] == "Fill")
            slider["children"].insert(fill_at, obj("Trail", [stretch(), image("#fff0c8e0")]))
            slider["components"].append({"type": "HealthTrail", "trail": {"ref": f"HUD/{bar}/Slider/Trail", "component": "UIRect"},
                                         "slider": {"ref": f"HUD/{bar}/Slider", "component": "Slider"}})
            # The names are white over whatever the level shows (lit windows, sky): a dark edge
            # keeps them readable.
            for k in c["children"]:
                if k["name"] == "Name":
                    next(comp for comp in k["components"] if comp["type"] == "Text")["shadow"] = True
    h["children"] += [
        panel("PortraitFrame", rect((0, 1), None, (24, -24), (96, 96), (0, 1)), PANEL_EDGE),
        obj("Portrait", [rect((0, 1), None, (30, -30), (84, 84), (0, 1)), image("#ffffff", False, "UI/Portraits/Fighter1")]),
        button("PauseButton", None, rect((0.5, 1), None, (0, -50), (90, 80)), [call("", "UIManager", "OnPause")], SECOND, 40,
               children=[icon("Icon", "Pause", rect((0.5, 0.5), None, (0, 0), (52, 52)))]),
        obj("HandPointer", [rect((1, 0.5), None, (-150, 80), (200, 110))], [
            obj("Hand", [stretch(), image("#ffffff", False, "UI/Hand")])],
            ),
        obj("Combo", [rect((1, 1), None, (-40, -110), (360, 90), (1, 1)),
                      {"type": "ComboCounter", "label": {"ref": "HUD/Combo/Count", "component": "Text"}}],
            [obj("Count", [stretch(), dict(text("", 64, ACCENT, "right", "display"), shadow=True)])]),
        obj("Help", [rect((0.5, 1), None, (0, -150), (760, 60)), image("#000000a0"), {"type": "UIHelpText"}],
            [label("Text", "Arrows move - Z punch - X kick - Space jump - C block", 24, TEXT)]),
    ]
    next(k for k in h["children"] if k["name"] == "HandPointer")["components"].append({"type": "HandPointer", "sprite": {"ref": "HUD/HandPointer/Hand", "component": "Image"},
                                             "alphaCurve": [[0, 0], [0.3, 1], [0.7, 1], [1, 0]]})
    return h


def ui_dead():
    levels, level_buttons = level_selection()
    stages, stage_buttons = tournament_selection()
    screens = [levels, stages, character_selection(), level_complete(), hud(),
               embedded("UI/TouchScreenControls.json", "TouchScreenControls"), game_over(), rate_us()]
    fps = obj("FPS", [rect((0, 0), None, (12, 8), (200, 36), (0, 0)), text("FPS:", 22, MUTED, "left"), {"type": "FPSCounter"}])
    card = obj("LoadingCard", [stretch(), {"type": "LoadingCard", "cover": {"ref": "Fader", "component": "Image"},
                                           "barFill": {"ref": "Fader/LoadingCard/Bar/Fill", "component": "UIRect"}}], [
        heading("Title", "GET READY", 72, TEXT, rect((0.5, 0.5), None, (0, 90), (900, 100))),
        panel("Bar", rect((0.5, 0.5), None, (0, -20), (640, 36)), "#26304f", [
            obj("Fill", [rect((0, 0), (0, 1), (0, 0), (0, 0), (0, 0.5)), image(ACCENT, False, "UI/Kit/Panel")])]),
        label("Tip", "Tip: hold DEFEND to block, then strike back", 28, MUTED, "center", rect((0.5, 0.5), None, (0, -90), (900, 50))),
    ])
    fader = obj("Fader", [stretch(), image("#000000", False), {"type": "UIFader", "img": {"ref": "Fader", "component": "Image"}}],
                [card])
    fader["components"][1]["enabled"] = False
    menus = [{"UI_Name": s["name"], "UI_Gameobject": {"ref": s["name"]}} for s in screens]
    return {
        "kind": "template", "name": "UIDead",
        "components": [
            {"type": "Canvas", "referenceSize": [1280, 720], "scaling": "screenSize", "match": 1, "sortOrder": 20},
            {"type": "UIRect"},
            {"type": "UIManager", "playerPrefab": {"asset": "Fighters/Fighter1"}, "UI_fader": {"ref": "Fader", "component": "UIFader"},
             "UIMenus": menus, "ContinueButtonSFXOnClick": "ButtonStart", "Music": "Music", "panel": {"ref": "PausePanel"},
             "LvlButtons": level_buttons, "TorniButtons": stage_buttons},
        ],
        "children": screens + [pause_panel(), fps, fader],
    }


# --- Roster ------------------------------------------------------------------------------

def portraits():
    # The fighters' templates and models come from the fighters' generator. The HUD shows a
    # portrait in the model's colours: hair over the face over the shirt.
    for idx, (_, shirt, _, skin, hair) in enumerate(ROSTER):
        n = idx + 1
        write(f"Resources/UI/Portraits/Fighter{n}Face.json",
              {"kind": "texture", "pattern": "stripes", "direction": "vertical", "width": 4, "height": 12,
               "colors": [hair, skin, skin, skin, shirt, shirt], "count": 6, "wrap": "clamp", "filter": "nearest"})
        write(f"Resources/UI/Portraits/Fighter{n}.json",
              {"kind": "sprite", "texture": f"UI/Portraits/Fighter{n}Face", "color": "#ffffff"})


# --- Scenes ------------------------------------------------------------------------------

def camera(pos=(0, 1.5, 6), rot=(5, 180, 0), color="#0e1326"):
    return {"name": "Main Camera", "tag": "MainCamera", "position": list(pos), "rotation": list(rot),
            "components": [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.3, "farClipPlane": 100,
                            "clear": "solidColor", "backgroundColor": color}]}


def canvas(name, children, order=0, extra=None):
    return {"name": name, "components": [{"type": "Canvas", "referenceSize": [1280, 720], "scaling": "screenSize", "match": 1,
                                          "sortOrder": order}, {"type": "UIRect"}] + (extra or []), "children": children}


def ads():
    return {"name": "Ads", "components": [{"type": "LumoxAdsManager"}]}


def boot():
    return {"kind": "scene", "objects": [
        camera(), ads(),
        {"name": "Boot", "components": [{"type": "BootUploading"}]},
        canvas("Splash", [
            obj("Back", [stretch(), image(BACKDROP)]),
            heading("Logo", "FISTLINE", 150, ACCENT, rect((0.5, 0.5), None, (0, 60), (1000, 190))),
            label("Tag", "street fights, one wave at a time", 34, MUTED, "center", rect((0.5, 0.5), None, (0, -50), (1000, 60))),
        ]),
    ]}


def start_loading():
    menu = "MainMenu"
    loader = {"type": "LevelLoader", "loadingScreenObj": {"ref": f"{menu}/LoadingScreen"},
              "slider": {"ref": f"{menu}/LoadingScreen/Bar", "component": "Slider"},
              "LoadingIndicator": {"ref": f"{menu}/LoadingScreen/Indicator"},
              "loadingText": {"ref": f"{menu}/LoadingScreen/Text", "component": "Text"}}
    return {"kind": "scene", "objects": [
        camera(), ads(),
        canvas(menu, [
            obj("Back", [stretch(), image(BACKDROP)]),
            heading("Logo", "FISTLINE", 140, ACCENT, rect((0.5, 1), None, (0, -120), (1000, 180))),
            button("PlayLevels", "PLAY", rect((0.5, 0.5), None, (0, 40), (440, 110)),
                   [call(menu, "LevelLoader", "LoadNextScene")], ACCENT, 50),
            button("PlayTournament", "TOURNAMENT", rect((0.5, 0.5), None, (0, -90), (440, 100)),
                   [call(menu, "LevelLoader", "LoadNextSceneTournament")], DANGER, 42),
            button("Rate", "RATE", rect((0, 0), None, (40, 40), (200, 80), (0, 0)), [call(menu, "Manager", "OnRateus")], SECOND, 30),
            button("MoreGames", "MORE", rect((0, 0), None, (260, 40), (200, 80), (0, 0)), [call(menu, "Manager", "OnMoreGames")], SECOND, 30),
            button("Exit", "EXIT", rect((1, 0), None, (-40, 40), (200, 80), (1, 0)), [call(menu, "Manager", "OnExitButton")], "#5a6070", 30),
            # The platform's busy indicator spins at the centre of the screen, on the Indicator.
            obj("LoadingScreen", [stretch(), image(BACKDROP, True)], [
                heading("Title", "GET READY", 64, TEXT, rect((0.5, 0.5), None, (0, 150), (900, 90))),
                obj("Indicator", [rect((0.5, 0.5), None, (0, 0), (96, 96)), image(PANEL),
                                  {"type": "Tween", "property": "scale", "from": 0.9, "to": 1.05, "duration": 0.4}],
                    active=False),
                obj("Bar", [rect((0.5, 0.5), None, (0, -100), (800, 44)), image("#26304f"),
                            {"type": "Slider", "fillRect": {"ref": f"{menu}/LoadingScreen/Bar/Fill", "component": "UIRect"}}],
                    [obj("Fill", [rect((0, 0), (0, 1), (0, 0), (0, 0), (0, 0.5)), image(ACCENT)])]),
                label("Text", "Loading  0%", 32, MUTED, "center", rect((0.5, 0.5), None, (0, -170), (600, 50))),
            ], active=False),
        ], 0, [{"type": "Manager", "ContinueButtonSFXOnClick": "ButtonStart", "Music": "MenuMusic"}, loader]),
        # Before the menu starts its music: the scene's audio player is there from the load.
        {"name": "AudioPlayer", "copyOf": "AudioPlayer"},
    ]}


def character_selection_scene():
    stand = []
    for idx in range(len(ROSTER)):
        stand.append({"name": f"Model{idx + 1}", "copyOf": f"Rigs/Fighters/Fighter{idx + 1}", "active": idx == 0,
                      "rotation": [0, 20, 0], "components": [{"type": "CharacterIndexing", "myIndex": idx}]})
    return {"kind": "scene", "objects": [
        camera((0, 1.2, 7.5), (4, 180, 0)),
        {"name": "Sun", "rotation": [40, 150, 0], "components": [{"type": "Light", "color": "#fff4e0", "intensity": 1}]},
        # The fighter's stand, clear of the cards' prices to its left.
        {"name": "Stand", "position": [-2.6, -0.05, 0], "components": [
            {"type": "MeshRenderer", "mesh": {"shape": "box", "size": [2.2, 0.1, 2.2]}, "materials": [{"color": "#26304f"}]},
            {"type": "AllCharacters", "characters": [{"ref": f"Stand/Model{i + 1}"} for i in range(len(ROSTER))]}],
         "children": stand},
        {"name": "LevelInit", "components": [{"type": "LevelInit", "createUI": True, "currentUI": "UIDead", "createInputManager": False,
                                               "createAudioPlayer": True, "LevelMusic": "MenuMusic",
                                               "showMenuAtStart": "LevelSelection"}]},
    ]}


def collect():
    """Every file of the front end, by path under the content folder (tools/generate_content.py
    runs this with the other generators)."""
    if not FILES:
        ui_art.generate(write_bytes, lambda path, doc: write(path + ".json", doc))
        portraits()
        write("Resources/UI/Hand.json", {"kind": "sprite", "color": ACCENT})
        write("Resources/UIDead.json", ui_dead())
        write("Scenes/Boot.json", boot())
        write("Scenes/StartLoading.json", start_loading())
        write("Scenes/CharacterSelection.json", character_selection_scene())
    return FILES


def main():
    collect()
    stale = []
    for path, body in sorted(FILES.items()):
        full = os.path.join(ROOT, path)
        try:
            if isinstance(body, bytes):
                with open(full, "rb") as f:
                    if f.read() == body:
                        continue
            else:
                with open(full, encoding="utf-8") as f:
                    if f.read() == body:
                        continue
        except OSError:
            pass
        stale.append(path)
    if "--check" in sys.argv[1:]:
        for path in stale:
            print("out of date: " + path + " (run tools/front_end_content.py)")
        return 1 if stale else 0
    for path in stale:
        full = os.path.join(ROOT, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        write_file(full, FILES[path])
    print("%d files written, %d unchanged" % (len(stale), len(FILES) - len(stale)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
