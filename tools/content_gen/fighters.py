"""The fifteen fighters: looks (a rig of their own), combo records, voices.

Fighter k is bought under the key "Wolve<k>" (the first is free); its template is
Fighters/Fighter<k> and its model Rigs/Fighters/Fighter<k>.
"""
import copy
import json
import os

from .common import RESOURCES, r3, shape

SHIRT, TROUSERS, SKIN, SHOES = "#3060c0", "#303848", "#d8a880", "#202020"

# name (the fighter's identity), display name, shirt, trousers, skin, shoes, hair colour,
# build (width, height, limb thickness), hair style, headgear, power, speed, reach, voice pitch
FIGHTERS = [
    ("Kade", "Kade", "#3060c0", "#303848", "#d8a880", "#202020", "#3a2410", (1.0, 1.0, 1.0), "crew", None, 1.0, 1.0, 1.0, 150),
    ("Mira", "Mira", "#c03060", "#202020", "#e0b090", "#f0f0f0", "#c02020", (0.92, 0.97, 0.85), "ponytail", None, 0.85, 1.25, 0.95, 260),
    ("Tank", "Tank", "#505a30", "#3a3a28", "#8d5a3b", "#101010", "#101010", (1.25, 1.06, 1.3), "bald", "beanie", 1.35, 0.8, 1.05, 95),
    ("Jinx", "Jinx", "#8020c0", "#181818", "#d8a880", "#80ff40", "#40e040", (0.95, 0.98, 0.9), "mohawk", None, 0.9, 1.2, 0.95, 210),
    ("Rorav", "Rorav", "#404040", "#2a2a2a", "#a07050", "#202020", "#606060", (1.1, 1.04, 1.15), "spiky", None, 1.15, 1.05, 1.15, 120),
    ("Sol", "Sol", "#e0a020", "#804010", "#c08060", "#402010", "#f0d040", (1.0, 1.02, 1.0), "spiky", "headband", 1.0, 1.1, 1.0, 170),
    ("Vex", "Vex", "#101820", "#101820", "#e8c0a0", "#a00000", "#f0f0f0", (0.9, 1.04, 0.85), "long", None, 0.9, 1.15, 1.1, 240),
    ("Oda", "Oda", "#f0f0f0", "#f0f0f0", "#e0b888", "#202020", "#181818", (1.0, 1.0, 1.0), "topknot", "headband", 1.05, 1.1, 1.0, 140),
    ("Brick", "Brick", "#8a3a20", "#3a3a50", "#c89070", "#504030", "#a05020", (1.3, 1.1, 1.35), "short", "cap", 1.4, 0.75, 1.1, 90),
    ("Luz", "Luz", "#20a0a0", "#404060", "#c08060", "#f0f0f0", "#202020", (0.9, 0.96, 0.85), "ponytail", "cap", 0.85, 1.3, 0.9, 280),
    ("Hana", "Hana", "#f06090", "#ffffff", "#f0d0b0", "#c02060", "#101010", (0.88, 0.95, 0.82), "long", "headband", 0.8, 1.35, 1.0, 300),
    ("Rex", "Rex", "#206030", "#202020", "#b07050", "#303030", "#503018", (1.15, 1.05, 1.2), "mohawk", None, 1.25, 0.9, 1.05, 110),
    ("Nyx", "Nyx", "#200830", "#100818", "#d0a0d0", "#6020a0", "#9040f0", (0.92, 1.02, 0.88), "long", "hood", 0.95, 1.2, 1.05, 230),
    ("Bolt", "Bolt", "#f0e020", "#2040a0", "#d8a880", "#f0e020", "#f0f0f0", (0.98, 1.0, 0.95), "spiky", "helmet", 1.0, 1.3, 0.95, 190),
    ("DeadHero", "Dead Hero", "#303038", "#1a1a20", "#a8b0a0", "#101010", "#e0e0e0", (1.05, 1.08, 1.0), "long", "hood", 1.2, 1.0, 1.2, 100),
]

# The fighter's combat record (name, combos, voices, looks that change with a weapon) as the
# fighter's combat component reads it. Off while that component reads only its weapon fields:
# the templates then carry looks, health and movement alone.
COMBAT_RECORDS = True
WEAPON_ONLY_FIELDS = ("type", "currentDirection", "weaponBone", "weaponData")

HAND_R = "Model/Hips/Spine/Chest/Shoulder_R/UpperArm_R/LowerArm_R/Hand_R"
HAND_L = "Model/Hips/Spine/Chest/Shoulder_L/UpperArm_L/LowerArm_L/Hand_L"


def voices():
    out = {}
    for i, f in enumerate(FIGHTERS):
        for kind in ("Hit", "Knockdown", "Death", "Attack"):
            out["Voice%s%s" % (f[0], kind)] = (kind, f[13], 40 + i)
    return out


def _hair(style, color):
    s = {"shape": "sphere", "radius": 0.125}
    if style == "bald":
        return []
    if style == "crew":
        return [shape("Hair", (0, 0.225, -0.01), {"shape": "box", "size": [0.2, 0.07, 0.22]}, color)]
    if style == "short":
        return [shape("Hair", (0, 0.16, -0.01), s, color)]
    if style == "spiky":
        return [shape("Hair", (0, 0.16, -0.01), s, color)] + [
            shape("Spike%d" % i, (0.07 * (i - 1), 0.28, -0.02), {"shape": "capsule", "radius": 0.03, "height": 0.14},
                  color, rotation=(0, 0, (1 - i) * 25)) for i in range(3)]
    if style == "mohawk":
        return [shape("Hair", (0, 0.26, -0.02), {"shape": "box", "size": [0.04, 0.12, 0.24]}, color)]
    if style == "ponytail":
        return [shape("Hair", (0, 0.16, -0.01), s, color),
                shape("Tail", (0, 0.1, -0.15), {"shape": "capsule", "radius": 0.035, "height": 0.22}, color,
                      rotation=(-30, 0, 0))]
    if style == "long":
        return [shape("Hair", (0, 0.15, -0.02), {"shape": "sphere", "radius": 0.13}, color),
                shape("Mane", (0, 0.02, -0.08), {"shape": "box", "size": [0.24, 0.26, 0.08]}, color)]
    if style == "topknot":
        return [shape("Hair", (0, 0.16, -0.01), s, color),
                shape("Knot", (0, 0.28, -0.03), {"shape": "sphere", "radius": 0.05}, color)]
    raise ValueError(style)


def _headgear(kind, color):
    if kind is None:
        return []
    if kind == "beanie":
        return [shape("Beanie", (0, 0.2, 0), {"shape": "sphere", "radius": 0.13}, "#703020")]
    if kind == "headband":
        return [shape("Headband", (0, 0.16, 0), {"shape": "cylinder", "radius": 0.128, "height": 0.04}, "#d02020")]
    if kind == "cap":
        return [shape("Cap", (0, 0.21, 0), {"shape": "cylinder", "radius": 0.13, "height": 0.08}, color),
                shape("Peak", (0, 0.18, 0.12), {"shape": "box", "size": [0.18, 0.02, 0.12]}, color)]
    if kind == "hood":
        return [shape("Hood", (0, 0.14, -0.02), {"shape": "sphere", "radius": 0.15}, color)]
    if kind == "helmet":
        return [shape("Helmet", (0, 0.17, 0), {"shape": "sphere", "radius": 0.14}, "#c0c0c8"),
                shape("Visor", (0, 0.13, 0.11), {"shape": "box", "size": [0.2, 0.05, 0.04]}, "#202840")]
    raise ValueError(kind)


def add_head_parts(rig, style, hair, gear, gear_colour):
    def walk(o):
        if o["name"] == "Head":
            o.setdefault("children", [])
            o["children"] += _hair(style, hair) + _headgear(gear, gear_colour)
        for ch in o.get("children", []):
            walk(ch)
    walk(rig)


def _rig(base, f):
    name, _, shirt, trousers, skin, shoes, hair, build, style, gear = f[:10]
    wide, tall, thick = build
    colours = {SHIRT: shirt, TROUSERS: trousers, SKIN: skin, SHOES: shoes}
    rig = copy.deepcopy(base)

    def walk(o):
        for c in o.get("components", []):
            if c["type"] != "MeshRenderer":
                continue
            for m in c["materials"]:
                if m.get("color") in colours:
                    m["color"] = colours[m["color"]]
            mesh = c["mesh"]
            if mesh["shape"] == "box" and o["name"] in ("Chest", "Spine", "Hips"):
                mesh["size"] = r3([mesh["size"][0] * wide, mesh["size"][1] * tall, mesh["size"][2] * wide])
            elif mesh["shape"] == "capsule":
                mesh["radius"] = round(mesh["radius"] * thick, 3)
        for ch in o.get("children", []):
            walk(ch)

    walk(rig)
    add_head_parts(rig, style, hair, gear, shirt)
    rig["name"] = "Model"
    return rig


def _combo(power, speed, reach, knock_every):
    def rec(trigger, dmg, dur, dist, height, knock=False, size=0.9):
        d = {"animTrigger": trigger, "damage": max(1, round(dmg * power)), "duration": round(dur / speed, 2),
             "comboResetTime": 0.5, "hitSFX": "HeavyHit" if knock else "PunchHit", "CollSize": round(size * reach, 2),
             "collDistance": round(dist * reach, 2), "collHeight": height}
        if knock:
            d["knockDown"] = True
        return d

    punches = [rec("Punch1", 2, 0.5, 0.9, 1.3), rec("Punch2", 3, 0.55, 0.9, 1.3),
               rec("Punch3", 5, 0.75, 0.9, 1.4, knock=knock_every <= 3, size=1.0)]
    kicks = [rec("Kick1", 3, 0.55, 1.0, 0.9), rec("Kick2", 4, 0.6, 1.0, 1.3, knock=knock_every <= 2),
             rec("Kick3", 6, 0.8, 1.0, 1.2, knock=True, size=1.0)]
    for k in kicks:
        if not k.get("knockDown"):
            k["hitSFX"] = "KickHit"
    return punches, kicks, rec


def fighter_template(k, f):
    name, display = f[0], f[1]
    power, speed, reach = f[10], f[11], f[12]
    knock_every = 2 if power >= 1.3 else 3
    punches, kicks, rec = _combo(power, speed, reach, knock_every)
    hp = round(20 * (0.7 + 0.3 * power - 0.15 * (speed - 1)))
    combat = {"type": "PlayerCombat", "currentDirection": "Right", "PlayerName": name,
              "weaponBone": {"ref": HAND_R + "/WeaponBone"}, "character": {"ref": "Model"},
              "PunchCombo": punches, "KickCombo": kicks,
              "JumpKickData": dict(rec("JumpKick", 4, 1, 0.8, 0.8, knock=True, size=1.0), duration=1),
              "GroundPunchData": dict(rec("GroundPunch", 3, 0.65, 0.9, 0.3, size=1.0), isGroundAttack=True),
              "GroundKickData": dict(rec("GroundKick", 4, 0.65, 0.8, 0.25, size=1.0), isGroundAttack=True, hitSFX="KickHit"),
              "weaponData": {"damage": max(3, round(5 * power)), "hitSFX": "PunchHit", "knockDown": True},
              "hitVoiceSFX": "Voice%sHit" % name, "knockdownVoiceSFX": "Voice%sKnockdown" % name,
              "DeathVoiceSFX": "Voice%sDeath" % name, "attackVoiceSFX": "Voice%sAttack" % name,
              "defenceHitSFX": "DefendHit"}
    for key in ("JumpKickData", "GroundPunchData", "GroundKickData"):
        combat[key].pop("comboResetTime", None)
    model_components = [
        {"type": "Animator", "controller": {"asset": "Anim/Fighter"}},
        {"type": "UnitAnimator", "DustEffectLand": {"asset": "Effects/Dust"}, "DustEffectJump": {"asset": "Effects/Dust"},
         "HitEffect": {"asset": "Effects/HitSparks"}, "DefendEffect": {"asset": "Effects/HitSparks"}}]
    model = {"name": "Model", "copyOf": "Rigs/Fighters/Fighter%d" % k, "rotation": [0, -90, 0],
             "scale": [1, f[7][1], 1], "components": model_components}
    shadow = {"name": "BlobShadow",
              "components": [{"type": "MeshRenderer", "mesh": {"shape": "cylinder", "radius": 0.3, "height": 0.01},
                              "materials": [{"color": "#00000060", "shading": "transparent"}]},
                             {"type": "SimpleBlobShadow", "FollowBone": {"ref": "Model/Hips"}, "BlobShadowSize": 1,
                              "DistanceScale": 3, "Yoffset": 0.02, "GroundLayerMask": ["Environment"]}]}
    walk = round(3 * (0.9 + 0.1 * speed), 2)
    return {"kind": "template", "name": "Fighter%d" % k, "tag": "Player", "layer": "Player", "components": [
        {"type": "Rigidbody", "mass": 1, "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "friction": 0},
        {"type": "UnitState", "currentState": "IDLE"},
        {"type": "HealthSystem", "MaxHp": hp, "CurrentHp": hp},
        {"type": "PlayerMovement", "CollisionLayer": ["Environment"], "currentDirection": "Right", "walkSpeed": walk,
         "ZSpeed": 1.5, "JumpForce": 8, "landRecoveryTime": 0.1, "jumpUpVoice": "JumpVoice",
         "jumpLandVoice": "LandVoice"},
        combat], "children": [model, shadow]}


def _specials(k, f, rig, template):
    """Rorav's claws (a renderer whose fourth material changes with a weapon) and DeadHero's two swords."""
    combat = template["components"][-1]

    def find(o, path):
        for part in path.split("/")[1:]:
            o = next(c for c in o["children"] if c["name"] == part)
        return o

    if f[0] == "Rorav":
        claws = {"name": "Claws", "position": [0, -0.1, 0.05],
                 "components": [{"type": "MeshRenderer", "mesh": {"shape": "box", "size": [0.1, 0.04, 0.14]},
                                 "materials": [{"color": "#202020"}, {"color": "#202020"}, {"color": "#202020"},
                                               {"color": "#ffffff", "textures": [
                                                   {"name": "_MainTex", "texture": {"asset": "Textures/RoravClaws"}}]}]}]}
        find(rig, HAND_R).setdefault("children", []).append(claws)
        combat["character"] = {"ref": HAND_R + "/Claws"}
        combat["clawTexture"] = [{"asset": "Textures/RoravClaws"}, {"asset": "Textures/RoravClawsWeapon"}]
    if f[0] == "DeadHero":
        for hand, side in ((HAND_R, "R"), (HAND_L, "L")):
            sword = shape("Sword" + side, (0, -0.1, 0.35), {"shape": "box", "size": [0.03, 0.02, 0.7]}, "#d0d8e0",
                          children=[shape("Guard", (0, 0, -0.33), {"shape": "box", "size": [0.14, 0.03, 0.03]},
                                          "#806020")])
            find(rig, hand).setdefault("children", []).append(sword)
        combat["swords"] = [{"ref": HAND_R + "/SwordR"}, {"ref": HAND_L + "/SwordL"}]


def generate(out):
    with open(os.path.join(RESOURCES, "Rigs", "Humanoid.json"), encoding="utf-8") as fh:
        base = json.load(fh)
    for k, f in enumerate(FIGHTERS, start=1):
        rig = _rig(base, f)
        rig["kind"] = "template"
        template = fighter_template(k, f)
        _specials(k, f, rig, template)
        if not COMBAT_RECORDS:
            combat = template["components"][-1]
            for key in [key for key in combat if key not in WEAPON_ONLY_FIELDS]:
                del combat[key]
        out.put("Rigs/Fighters/Fighter%d" % k, rig)
        out.put("Fighters/Fighter%d" % k, template)
    out.put("Textures/RoravClaws", {"kind": "texture", "pattern": "stripes", "width": 32, "height": 32,
                                    "colors": ["#e0e0d0", "#303030"], "count": 3, "wrap": "repeat"})
    out.put("Textures/RoravClawsWeapon", {"kind": "texture", "pattern": "solid", "width": 4, "height": 4,
                                          "colors": ["#303030"]})
    # Display names and prices for the selection screen, one line per fighter.
    roster = [{"key": "Wolve%d" % k if k > 1 else "", "name": f[0], "displayName": f[1],
               "template": "Fighters/Fighter%d" % k, "price": 0 if k == 1 else 500 + 1000 * (k - 2)}
              for k, f in enumerate(FIGHTERS, start=1)]
    return roster
