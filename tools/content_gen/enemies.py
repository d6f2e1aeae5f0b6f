"""The enemy roster: every attack kind in a few looks and strengths, and one boss per group of levels.

Each entry starts from one of the hand-made enemy templates (its body, animation controller and
ranged attack) and sets its own health, blows, reactions, size and colours.
"""
import copy
import json
import os

from . import bodies
from .common import RESOURCES, blob_shadow

# Rig colours a recolour swaps: shirt, trousers, skin, shoes.
SHIRT, TROUSERS, SKIN, SHOES = "#3060c0", "#303848", "#d8a880", "#202020"


def punch(trigger, damage, duration, knock=False, reach=0.75, size=0.7, height=1.25, sfx="EnemyPunchHit"):
    d = {"animTrigger": trigger, "damage": damage, "duration": duration, "hitSFX": sfx, "CollSize": size,
         "collDistance": reach, "collHeight": height}
    if knock:
        d["knockDown"] = True
    return d


# name, base template, hp, blows, defend %, scale, colours (shirt, trousers, skin, shoes), extra AI fields
ROSTER = [
    ("StreetThug", "Enemy1", 14, [punch("Punch1", 2, 0.65), punch("Punch2", 2, 0.7)], 5, (1.0, 1.0, 1.0),
     ("#6a6a6a", "#2e3440", "#d8a880", "#202020"), {"walkSpeed": 1.8}),
    ("Bruiser", "Enemy1", 22, [punch("Punch1", 3, 0.6), punch("Punch2", 4, 0.75, knock=True)], 15,
     (1.12, 1.04, 1.15), ("#8a2a20", "#4a4630", "#8d5a3b", "#c8c0b0"), {}),
    ("Brute", "Enemy1", 40, [punch("Punch2", 5, 0.9, knock=True, reach=0.85, size=0.9)], 25, (1.35, 1.12, 1.35),
     ("#3b3b2a", "#1e1e1e", "#a07050", "#101010"), {"walkSpeed": 1.4, "KnockbackForce": 3, "hitRecoveryTime": 0.3}),
    ("Brawler", "Enemy1", 26, [punch("Punch1", 3, 0.5), punch("Punch1", 3, 0.5), punch("Punch2", 4, 0.6)], 35,
     (1.0, 1.06, 1.0), ("#c07020", "#202830", "#c89070", "#303030"), {"canDefendDuringAttack": True,
                                                                      "walkSpeed": 2.3}),
    ("KnifeRunner", "KnifeThrower", 16, [punch("Punch1", 2, 0.55), punch("Punch2", 3, 0.65)], 10, (0.95, 1.0, 0.95),
     ("#507040", "#303020", "#d8a880", "#202020"), {"walkSpeed": 2.2}),
    ("KnifeExpert", "KnifeThrower", 24, [punch("Punch1", 3, 0.5), punch("Punch2", 4, 0.6, knock=True)], 25,
     (1.0, 1.05, 1.0), ("#204030", "#101818", "#b08060", "#404040"), {}),
    ("StreetGunman", "Gunman", 16, [punch("Punch1", 2, 0.6)], 10, (1.0, 1.0, 1.0),
     ("#2a2a2a", "#1a1a30", "#d8a880", "#404040"), {}),
    ("HitmanGunman", "Gunman", 26, [punch("Punch1", 3, 0.55), punch("Punch2", 3, 0.65)], 25, (1.04, 1.06, 1.04),
     ("#101010", "#101010", "#c09070", "#802020"), {"rangeAttackInterval": 1.8}),
    ("Grenadier", "Grenadier", 20, [punch("Punch1", 2, 0.6), punch("Punch2", 3, 0.7)], 10, (1.05, 1.0, 1.05),
     ("#5a6a30", "#3a4020", "#d8a880", "#303020"), {}),
    ("Firebomber", "Firebomber", 20, [punch("Punch1", 2, 0.6), punch("Punch2", 3, 0.7)], 10, (1.0, 1.0, 1.0),
     ("#b04010", "#302010", "#c08060", "#202020"), {}),
    ("MachineGunner", "MachineGunner", 28, [punch("Punch2", 4, 0.8, knock=True)], 20, (1.15, 1.05, 1.15),
     ("#404850", "#202428", "#a07858", "#101010"), {}),
    ("LaserTrooper", "LaserGunner", 26, [punch("Punch1", 3, 0.6), punch("Punch2", 3, 0.7)], 20, (1.0, 1.05, 1.0),
     ("#d0d0e0", "#505070", "#d8a880", "#3030a0"), {}),
    ("Spearman", "Spearman", 22, [punch("Punch1", 3, 0.6), punch("Punch2", 3, 0.7)], 15, (1.0, 1.08, 1.0),
     ("#806030", "#403018", "#b08060", "#302010"), {}),
    ("Ninja", "ShurikenNinja", 18, [punch("Punch1", 2, 0.45), punch("Punch1", 2, 0.45), punch("Punch2", 3, 0.55)],
     40, (0.92, 0.98, 0.92), ("#181818", "#181818", "#d8a880", "#181818"), {"walkSpeed": 2.6,
                                                                             "canDefendDuringAttack": True}),
    ("NinjaMaster", "ShurikenNinja", 30, [punch("Punch1", 3, 0.45), punch("Punch2", 4, 0.55, knock=True)], 50,
     (0.95, 1.0, 0.95), ("#401020", "#181818", "#d8a880", "#c0a030"), {"walkSpeed": 2.8,
                                                                        "canDefendDuringAttack": True}),
]

# Bosses: name shown on the health bar, base, hp, own blows, defend %, scale, colours.
BOSSES = [
    ("BossDockKing", "Dock King", "Enemy1", 52,
     [punch("Punch1", 4, 0.55), punch("Punch2", 6, 0.8, knock=True, reach=0.9, size=1.0)], 30, (1.4, 1.15, 1.4),
     ("#1c3c6c", "#1a1a1a", "#8d5a3b", "#d0b040")),
    ("BossRoofRunner", "Roof Runner", "ShurikenNinja", 80,
     [punch("Punch1", 4, 0.4), punch("Punch1", 4, 0.4), punch("Punch2", 6, 0.6, knock=True)], 45, (1.05, 1.1, 1.05),
     ("#602080", "#201030", "#d8a880", "#e0e0e0")),
    ("BossNightBaron", "Night Baron", "MachineGunner", 85,
     [punch("Punch2", 7, 0.8, knock=True, reach=0.95, size=1.0)], 35, (1.45, 1.2, 1.45),
     ("#101010", "#300808", "#a07050", "#c02020")),
    ("BossForgotten", "The Forgotten", "LaserGunner", 95,
     [punch("Punch1", 5, 0.5), punch("Punch2", 7, 0.7, knock=True, reach=0.9)], 40, (1.3, 1.25, 1.3),
     ("#406050", "#203028", "#90a090", "#203020")),
    ("BossChampion", "Champion", "Enemy1", 95,
     [punch("Punch1", 5, 0.45), punch("Punch1", 5, 0.45), punch("Punch2", 6, 0.7, knock=True, reach=0.95)], 40,
     (1.3, 1.2, 1.3), ("#c0a030", "#802010", "#c89070", "#c0a030")),
]


# Hair and headgear per enemy: (style, hair colour, headgear, headgear colour).
HEADS = {
    "StreetThug": ("short", "#2a1a10", "beanie", None), "Bruiser": ("bald", None, None, None),
    "Brute": ("bald", None, "headband", None), "Brawler": ("mohawk", "#d04010", None, None),
    "KnifeRunner": ("spiky", "#101010", None, None), "KnifeExpert": ("long", "#303030", "headband", None),
    "StreetGunman": ("short", "#101010", "cap", "#202020"), "HitmanGunman": ("short", "#101010", "cap", "#101010"),
    "Grenadier": ("short", "#4a3a20", "helmet", None), "Firebomber": ("spiky", "#e05010", None, None),
    "MachineGunner": ("bald", None, "helmet", None), "LaserTrooper": ("short", "#202020", "helmet", None),
    "Spearman": ("topknot", "#202020", None, None), "Ninja": ("bald", None, "hood", "#181818"),
    "NinjaMaster": ("bald", None, "hood", "#401020"), "BossDockKing": ("long", "#e0e0e0", "cap", "#1c3c6c"),
    "BossRoofRunner": ("ponytail", "#e0e0e0", "headband", None), "BossNightBaron": ("bald", None, "hood", "#300808"),
    "BossForgotten": ("long", "#90a090", "hood", "#406050"), "BossChampion": ("topknot", "#101010", "headband", None),
}


def _rig(name):
    with open(os.path.join(RESOURCES, "Rigs", "Humanoid.json"), encoding="utf-8") as f:
        rig = json.load(f)
    rig["components"] = [{"type": "MeshRenderer", "model": {"asset": "Models/Enemies/" + name}}]
    return rig


def _model(name, scale, colours):
    style, hair, gear, gear_colour = HEADS[name]
    gear_colour = gear_colour or bodies.GEAR_COLOURS.get(gear, "#404040")
    outfit = bodies.outfit_of(name, scale, gear, enemy=True)
    return bodies.unit_model(tuple(colours) + (hair,), scale, style, gear, gear_colour, outfit)


def _load_base(name):
    with open(os.path.join(RESOURCES, "Enemies", name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def _variant(name, base, hp, blows, defend, scale, colours, extra, display=None, boss=False):
    t = copy.deepcopy(_load_base(base))
    t["name"] = name
    for c in t["components"]:
        if c["type"] == "HealthSystem":
            c["MaxHp"] = hp
            c["CurrentHp"] = hp
        elif c["type"] == "EnemyAI":
            c["AttackList"] = blows
            c["defendChance"] = defend
            c.update(extra)
            if display:
                c["pickARandomName"] = False
                c["enemyName"] = display
            if boss:
                c["PickRandomAttack"] = True
                c["KnockdownTimeout"] = 0.6
                c["attackInterval"] = 0.9
                c["AttackPlayerAirborne"] = True
                # It waits in its arena until the fighter is inside.
                c["sightDistance"] = 6
    model = t["children"][0]
    if not any(c["name"] == "BlobShadow" for c in t["children"]):
        t["children"].append(blob_shadow())
    model["copyOf"] = "Rigs/Enemies/" + name
    model["scale"] = list(scale)
    for comp in model["components"]:
        if comp["type"] == "Recolour":
            comp["swaps"] = [{"from": f, "to": to} for f, to in zip((SHIRT, TROUSERS, SKIN, SHOES), colours)]
    return t


def generate(out):
    names = []
    for name, base, hp, blows, defend, scale, colours, extra in ROSTER:
        out.put("Enemies/Roster/" + name, _variant(name, base, hp, blows, defend, scale, colours, extra))
        out.put("Rigs/Enemies/" + name, _rig(name))
        out.put("Models/Enemies/" + name, _model(name, scale, colours), ext=".glb")
        names.append(name)
    for name, display, base, hp, blows, defend, scale, colours in BOSSES:
        out.put("Enemies/Roster/" + name, _variant(name, base, hp, blows, defend, scale, colours, {}, display, True))
        out.put("Rigs/Enemies/" + name, _rig(name))
        out.put("Models/Enemies/" + name, _model(name, scale, colours), ext=".glb")
    # The hand-made enemy templates' rig, in the colours their recolours swap.
    out.put("Models/Humanoid", bodies.unit_model((SHIRT, TROUSERS, SKIN, SHOES, "#302018"), (1.0, 1.0, 1.0), "crew",
                                                 None, "#404040", ("short", "long", False, "stern")), ext=".glb")
    return names


def kind_of(name):
    for n, base, *_ in ROSTER:
        if n == name:
            return base
    raise KeyError(name)
