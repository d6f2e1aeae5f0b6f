"""Levels 4-28 and tournament stages 3-10: waves, items, collision sets, environments and skies.

Levels run from the spawn point toward world -x; each wave holds a stretch of WAVE_LENGTH ending
in its area (the camera's limit, later the trigger that releases the next wave). The resource
names follow the level-content tables of the game, which share environments and collision sets
between levels; the paths the tables name for levels 1-3 and stages 1-2 are content of their own.
"""
import math

from .common import box, collider, r3, shape

WAVE_LENGTH = 12.0
WAVES_POSITION = (3.49, 0.0, -1.31)  # where the level start-up places the waves copy
ENV_LENGTH = 80.0  # scenery covers the longest level
MAX_WAVES = 4

# ---------------------------------------------------------------- difficulty

# Attack kinds in the order they join the levels.
KIND_ORDER = ["StreetThug", "Bruiser", "KnifeRunner", "StreetGunman", "Ninja", "Grenadier", "Brawler",
              "Spearman", "Firebomber", "KnifeExpert", "MachineGunner", "HitmanGunman", "LaserTrooper", "Brute",
              "NinjaMaster"]
BOSS_OF_GROUP = ["BossDockKing", "BossRoofRunner", "BossNightBaron", "BossForgotten"]


# How hard each level (4-28) and stage (3-10) is: the step that sets its stretches, enemies a
# stretch, kinds and attackers at once (level_plan). Steps climb about one a level and 2.8 a stage
# (ten climb as steeply as 28), but a level's kinds and their mix count as much as its step, so some
# stand lower than their place; a boss level stands lower still, its boss being much of its fight
# (level 28's, with the shooters of its group, most of all). Tuned with the autoplay bot (first
# fighter, no purchases) over seeds 11-16, 21-26, 31-36, 41-46 and 51-56 so that its wins fall
# steadily down the table (scripts/levels prints them).
LEVEL_STEPS = {4: 4, 5: 5, 6: 6, 7: 3, 8: 8, 9: 9, 10: 10, 11: 12, 12: 14, 13: 13, 14: 12, 15: 15, 16: 13,
               17: 13, 18: 13, 19: 15, 20: 20, 21: 15, 22: 19, 23: 17, 24: 20.5, 25: 21, 26: 21, 27: 23,
               28: 7}
STAGE_STEPS = {3: 5, 4: 11.2, 5: 14, 6: 15, 7: 15, 8: 20, 9: 14, 10: 3}


def level_plan(n, tournament=False):
    """Waves (lists of roster names) and the most attackers at once, rising with n."""
    step = (STAGE_STEPS if tournament else LEVEL_STEPS)[n]
    # At most four stretches: the shared sceneries and collision sets are built for that length.
    waves = min(2 + int(step // 10), MAX_WAVES)
    # A fighter's hit points last about four enemies a stretch (five in the last), three of them at
    # once (a fourth gets round a blocking fighter).
    per_wave = min(2 + int(step // 7), 4)
    kinds = KIND_ORDER[: min(len(KIND_ORDER), 2 + int(step // 2))]
    attackers = 2  # a third at once gets round a blocking fighter
    boss = None
    if tournament and n == 10:
        boss = "BossChampion"
    elif tournament and n % 3 == 0:
        boss = BOSS_OF_GROUP[(n // 3 - 1) % 4]
    elif not tournament and n % 7 == 0:
        boss = BOSS_OF_GROUP[n // 7 - 1]
    plan = []
    for w in range(waves):
        wave = []
        # The last stretch holds one more; a boss takes that place.
        for k in range(per_wave + (1 if w == waves - 1 and not boss else 0)):
            # The last wave is led by the newest kind; a fixed walk keeps the content stable.
            idx = (n * 7 + w * 5 + k * 3) % len(kinds)
            if w == waves - 1 and k == 0:
                idx = len(kinds) - 1
            wave.append(kinds[idx])
        plan.append(wave)
    if boss:
        plan[-1].insert(0, boss)
    return plan, attackers


def boss_fight_template(name, x_enter, x_end, minions, group, health=True):
    """The last stretch as an arena: walls behind the fighter and at the far end, minions coming in
    at both ends. World positions (the wave driver copies the template where it stands)."""
    def wall(wname, x):
        return box(wname, (x, 1.5, -0.4), (0.4, 3, 6.4), "#b03020", collide=True, layer="Environment")
    points = [("SpawnNear", (x_enter - 2.5, 0, 1.2)), ("SpawnFar", (x_end + 2.0, 0, -1.6))]
    children = [{"name": n, "position": r3(p)} for n, p in points]
    children += [wall("WallBehind", x_enter + 1.0), wall("WallAhead", x_end + 0.6)]
    # Health at either end: the boss is met with what the way there took (level 3's arena is
    # hand-placed content with its own crates).
    if health:
        children += [{"name": "HealthNear", "copyOf": "Pickups/Health", "position": r3((x_enter - 1.5, 0, 1.8))},
                     {"name": "HealthFar", "copyOf": "Pickups/Health", "position": r3((x_end + 3.0, 0, -2.0))}]
    return {"kind": "template", "name": name,
            "components": [{"type": "BossWaveSystem", "EnemyGroupCount": group,
                            "spawnPoints": [{"ref": n} for n, _ in points],
                            "enemies": [{"asset": "Enemies/Roster/" + m} for m in minions],
                            "AreaColliders": [{"ref": "WallBehind"}, {"ref": "WallAhead"}]}],
            "children": children}


def boss_minions(plan):
    # The weakest kind, one from the middle and the newest, each once.
    kinds = sorted({k for wave in plan for k in wave if not k.startswith("Boss")}, key=KIND_ORDER.index)
    picks = [kinds[0], kinds[len(kinds) // 2], kinds[-1]]
    return list(dict.fromkeys(picks))


def level_length(n_waves):
    return n_waves * WAVE_LENGTH


def waves_template(name, plan, attackers, boss_fight=None):
    wx, wy, wz = WAVES_POSITION
    children, waves = [], []
    for i, wave in enumerate(plan):
        boss_wave = boss_fight and i == len(plan) - 1
        # The area closes the wave's stretch: a wall the camera stops at until the wave falls.
        area_x = -WAVE_LENGTH * (i + 1)
        area = {"name": "Area%d" % i, "layer": "Environment", "active": False,
                "position": r3((area_x - wx, 3 - wy, 0 - wz)),
                "components": [{"type": "BoxCollider", "size": [1, 6, 10]}]}
        children.append(area)
        refs = []
        for k, kind in enumerate(wave):
            x = -WAVE_LENGTH * i - 5.5 - (k % 3) * 1.6 - (k // 3) * 0.8
            z = [-1.6, 0.6, -0.4, 1.4, -2.2, 0.0, 1.0][k % 7]
            if boss_wave and k == 0:
                # Deep in the arena: it sees the fighter only once the fighter is inside.
                x, z = -WAVE_LENGTH * i - 10.5, -1.0
            ename = "W%dE%d" % (i, k)
            children.append({"name": ename, "copyOf": "Enemies/Roster/" + kind, "position": r3((x - wx, -wy, z - wz))})
            refs.append({"ref": ename})
        record = {"WaveName": "Wave%d" % (i + 1), "AreaCollider": {"ref": "Area%d" % i, "component": "BoxCollider"},
                  "EnemyList": refs}
        if boss_wave:
            record.update({"hasBoss": True, "bossWaveSystem": {"asset": boss_fight}})
        waves.append(record)
    return {"kind": "template", "name": name,
            "components": [{"type": "EnemyWaveSystem", "MaxAttackers": attackers, "EnemyWaves": waves,
                            "activateSlowMotionOnLastHit": True}],
            "children": children}


def colliders_template(name, length, floor_y=0.0):
    # Ground, the two depth limits and the two ends of the level.
    x0, x1 = 6.0, -length - 4.0
    mid, span = (x0 + x1) / 2, x0 - x1
    return {"kind": "template", "name": name, "children": [
        collider("Ground", (mid, floor_y - 0.5, 0), (span, 1, 12)),
        collider("BackLimit", (mid, 1.5, -3.4), (span, 3, 0.5)),
        collider("FrontLimit", (mid, 1.5, 2.6), (span, 3, 0.5)),
        collider("StartWall", (x0, 2, 0), (0.5, 4, 8)),
        collider("EndWall", (x1, 2, 0), (0.5, 4, 8)),
    ]}


# The weapons lying about, by turns from level to level.
WEAPONS = ["Pickups/Bat", "Pickups/Pipe", "Pickups/Knives"]


def items_template(name, n, length):
    # Breakable crates and barrels along the way, most holding health (a fighter's hit points do not
    # last a level of several waves without), more of them in longer levels; the second holds a
    # weapon. Another weapon lies in the first stretch.
    kids = []
    count = 3 + int(length // 5)
    for i in range(count):
        x = -6.0 - i * (length - 8) / max(count - 1, 1)
        z = [-2.4, 1.8, -2.0, 2.0][(i + n) % 4]
        barrel = (i + n) % 3 == 0
        mesh = ({"shape": "cylinder", "radius": 0.32, "height": 0.9} if barrel else
                {"shape": "box", "size": [0.8, 0.8, 0.8]})
        col = {"type": "BoxCollider", "size": [0.64, 0.9, 0.64] if barrel else [0.8, 0.8, 0.8]}
        kids.append({"name": ("Barrel%d" if barrel else "Crate%d") % i, "layer": "DestroyableObject",
                     "position": r3((x, 0.45 if barrel else 0.4, z)),
                     "components": [
                         {"type": "MeshRenderer", "mesh": mesh,
                          "materials": [{"color": "#8a3020" if barrel else "#a0703c"}]},
                         col,
                         {"type": "BreakableObject", "hitSFX": "Break",
                          "destroyedGO": {"asset": "Items/Debris/Barrel" if barrel else "Items/Debris/Crate"},
                          "spawnItem": {"asset": WEAPONS[(n + 1) % 3] if i == 1 else "Pickups/Health"},
                          "spawnChance": 100, "destroyOnHit": True}]})
    kids.append({"name": "Weapon", "copyOf": WEAPONS[n % 3], "position": r3((-7.5, 0, 0.6))})
    return {"kind": "template", "name": name, "children": kids}


def debris(name, color):
    kids = []
    for i in range(6):
        a = i * math.pi / 3
        kids.append(box("Piece%d" % i, (math.cos(a) * 0.3, 0.08 + (i % 2) * 0.1, math.sin(a) * 0.3),
                        (0.3, 0.06, 0.12), color, rotation=(0, i * 37, i * 11)))
    return {"kind": "template", "name": name, "components": [{"type": "Destroy", "destroyTime": 2.5}],
            "children": kids}


# ---------------------------------------------------------------- environments

def _repeat(prefix, count, spacing, make, start=4.0):
    return [make("%s%d" % (prefix, i), start - i * spacing, i) for i in range(count)]


def tinted(color, texture, scale, gain):
    """A material of a grey texture tinted by color (brightened by gain: the texture darkens it)."""
    c = color.lstrip("#")
    rgb = [min(255, int(int(c[i:i + 2], 16) * gain)) for i in (0, 2, 4)]
    return {"color": "#%02x%02x%02x" % tuple(rgb),
            "textures": [{"name": "_MainTex", "texture": {"asset": "Textures/" + texture}, "scale": r3(scale)}]}


# What each surface is made of: its texture and how much brighter its colour is written.
SURFACES = {"Asphalt": 2.2, "Paving": 1.45, "Concrete": 1.3, "Brick": 1.3, "Windows": 1.05, "Sign": 1.0,
            "Roof": 1.9}


def _ground(color, material=None, back=-8.0, front=10.0, surface="Asphalt"):
    # Reaches past the camera's view at the front; shores and piers end at their back edge.
    mat = {"asset": material} if material else None
    # Deep ground reaches further to the sides too: the view widens with the distance.
    wide = ENV_LENGTH + 20 + 2 * max(0.0, -back - 8)
    if mat is None:
        # Asphalt's markings run along the level, a pair of lines every 8 m of depth.
        mat = tinted(color, surface, (wide / 4, (front - back) / 8), SURFACES[surface])
    return {"name": "Ground", "position": r3((-ENV_LENGTH / 2 + 8, -0.05, (back + front) / 2)),
            "components": [{"type": "MeshRenderer", "mesh": {"shape": "box", "size": [wide, 0.1,
                                                                                      front - back]},
                            "materials": [mat]}]}


def _buildings(prefix, colors, z=-7.0, hmin=4, hmax=11, width=5.0, windows=None, flicker=False, seed=1, base=0.0,
               facade="Concrete", signs=None):
    # base: where the fronts start; below 0 for a skyline seen from up on a roof.
    kids = []
    count = int(ENV_LENGTH // width) + 3
    for i in range(count):
        h = hmin + ((i * 7 + seed * 3) % 5) * (hmax - hmin) / 4
        x = 8 - i * width
        cy = (h + base) / 2
        win = []
        if windows:
            for r in range(int(h // 1.6)):
                for c in range(2):
                    lit = (i * 3 + r * 5 + c + seed) % 4 != 0
                    if lit:
                        win.append(box("Win%d_%d" % (r, c), ((c - 0.5) * width * 0.4, 1.0 + r * 1.6 - cy,
                                                            1.01), (0.9, 0.7, 0.05), windows,
                                       material_inline=tinted(windows, "Windows", (1, 1), SURFACES["Windows"])))
        if signs:
            win.append(box("Sign", (0, 2.7 - cy, 1.04), (width * 0.6, 0.55, 0.08), signs[i % len(signs)],
                           material_inline=tinted(signs[i % len(signs)], "Sign", (1, 1), 1.0)))
        extra = None
        if flicker and win:
            extra = [{"type": "FlickerEffect", "pauzeBeforeStart": 0.5 + (i % 4) * 0.7, "flickerSpeedStart": 2 + i % 3,
                      "flickerSpeedEnd": 4 + i % 3, "Duration": 100000, "GFX": [{"ref": "%s%d/%s" % (prefix, i, win[0]["name"])}]}]
        kids.append(box("%s%d" % (prefix, i), (x, cy, z), (width * 0.92, h - base, 2), colors[i % len(colors)],
                        children=win or None, extra=extra,
                        material_inline=tinted(colors[i % len(colors)], facade, (width * 0.46, (h - base) / 2),
                                               SURFACES[facade])))
    return kids


def _lamps(prefix, color="#404040", glow="#ffe9a0", spacing=8.0, z=-3.4, flicker_every=3):
    def make(name, x, i):
        bulb = shape("Bulb", (0.45, 3.1, 0), {"shape": "sphere", "radius": 0.16}, glow)
        extra = None
        if i % flicker_every == 1:
            extra = [{"type": "FlickerEffect", "pauzeBeforeStart": 1 + i * 0.3, "flickerSpeedStart": 6,
                      "flickerSpeedEnd": 9, "Duration": 100000, "GFX": [{"ref": name + "/Bulb"}]}]
        return shape(name, (x, 1.6, z), {"shape": "cylinder", "radius": 0.06, "height": 3.2}, color,
                     children=[box("Arm", (0.25, 1.55, 0), (0.55, 0.06, 0.06), color), bulb], extra=extra)
    return _repeat(prefix, int(ENV_LENGTH // spacing) + 1, spacing, make)


def _water(z=-6.5, speed=-0.07):
    return {"name": "Water", "position": r3((-ENV_LENGTH / 2 + 8, -0.4, z)),
            "components": [{"type": "MeshRenderer", "mesh": {"shape": "box", "size": [ENV_LENGTH + 40, 0.1, 14]},
                            "materials": [{"asset": "Materials/Water"}]},
                           {"type": "WaterScroll", "scrollSpeed1": speed, "scrollSpeed2": speed * 0.6}]}


def _boat(name, x, z, hull, cabin, speed):
    return box(name, (x, -0.1, z), (3.2, 0.6, 1.2), hull,
               children=[box("Cabin", (0.4, 0.6, 0), (1.2, 0.7, 0.9), cabin),
                         shape("Mast", (-0.6, 1.2, 0), {"shape": "cylinder", "radius": 0.04, "height": 2}, "#503820")],
               extra=[{"type": "MoveBoat", "leftBoundry": 30, "boatSpeed": speed}])


def _trees(prefix, spacing=7.0, z=-4.2, leaf="#3a7a30"):
    def make(name, x, i):
        return shape(name, (x, 1.2, z - (i % 2)), {"shape": "cylinder", "radius": 0.15, "height": 2.4}, "#5a3a20",
                     children=[shape("Crown", (0, 1.6, 0), {"shape": "sphere", "radius": 1.0 + (i % 3) * 0.2}, leaf)])
    return _repeat(prefix, int(ENV_LENGTH // spacing) + 1, spacing, make, start=2)


def _props(prefix, spacing, make_one, start=1.0):
    return _repeat(prefix, int(ENV_LENGTH // spacing) + 1, spacing, make_one, start)


def env_docks(night=False):
    kids = [_ground("#6a5440" if not night else "#3a3028", back=-4.0), _water(-7.5),
            box("PierEdge", (-ENV_LENGTH / 2 + 8, 0.05, -3.6), (ENV_LENGTH + 20, 0.3, 0.4), "#4a3828")]
    kids += _props("Bollard", 6, lambda n, x, i: shape(n, (x, 0.3, -3.3), {"shape": "cylinder", "radius": 0.15,
                                                                          "height": 0.6}, "#303030"))
    kids += _props("Container", 26, lambda n, x, i: box(n, (x - 3, 1.3, -5.2), (6, 2.6, 2.4),
                                                         ["#a03020", "#206080", "#c08020"][i % 3]))
    kids += [_boat("Boat%d" % i, -8 - i * 22, -9 - (i % 2) * 3, "#e0e0e0" if i % 2 else "#803020", "#406080",
                   0.4 + 0.2 * i) for i in range(4)]
    if night:
        kids += _lamps("Lamp", glow="#ffd080", flicker_every=2)
    else:
        # The far quay the warehouses stand on, from the water's far edge back.
        kids += [box("FarQuay", (-ENV_LENGTH / 2 + 8, -0.2, -17.5), (ENV_LENGTH + 40, 0.4, 6), "#6a5e52")]
        kids += _buildings("Warehouse", ["#8a7f72", "#70685e"], z=-16, hmin=5, hmax=8, width=9, seed=2,
                           facade="Brick")
    return kids


def env_warehouse():
    kids = [_ground("#5a5650"), box("BackWall", (-ENV_LENGTH / 2 + 8, 3, -4.2), (ENV_LENGTH + 20, 6, 0.4), "#6a5a4a"),
            box("Roof", (-ENV_LENGTH / 2 + 8, 6.2, -1), (ENV_LENGTH + 20, 0.3, 7), "#3a342e")]
    kids += _props("Shelf", 9, lambda n, x, i: box(n, (x, 1.5, -3.6), (3, 3, 0.8), "#7a5030",
                                                    children=[box("Boxes", (0, 0.2, 0.3), (2.6, 0.6, 0.6), "#b08850")]))  # out of the shelf's face
    kids += _props("Hanging", 8, lambda n, x, i: shape(n, (x, 5.2, -1), {"shape": "cylinder", "radius": 0.3,
                                                                        "height": 0.2}, "#fff0c0",
                                                        extra=[{"type": "FlickerEffect", "pauzeBeforeStart": 0.4 * i,
                                                                "flickerSpeedStart": 4, "flickerSpeedEnd": 7,
                                                                "Duration": 100000, "GFX": [{"ref": n + "/Glow"}]}]
                                                        if i % 3 == 0 else None,
                                                        children=[shape("Glow", (0, -0.2, 0), {"shape": "sphere",
                                                                                              "radius": 0.15},
                                                                        "#ffffa0")]))
    return kids


def env_rooftops():
    kids = [_ground("#403c3a", surface="Roof"), box("Parapet", (-ENV_LENGTH / 2 + 8, 0.4, -3.8), (ENV_LENGTH + 20, 0.8, 0.3), "#6a625a")]
    kids += _props("Chimney", 11, lambda n, x, i: box(n, (x, 1.2, -3.2), (0.8, 2.4, 0.8), "#8a4a3a"))
    kids += _props("Tank", 17, lambda n, x, i: shape(n, (x - 5, 2.5, -5.5), {"shape": "cylinder", "radius": 1.0,
                                                                           "height": 2.0}, "#705840",
                                                     children=[shape("Legs", (0, -1.6, 0), {"shape": "box",
                                                                                           "size": [1.4, 1.2, 1.4]},
                                                                     "#3a3a3a")]))
    # The city below: the fronts go down past the roof's edge.
    kids += _buildings("Skyline", ["#8a96a8", "#a0a8b4", "#707c90"], z=-22, hmin=8, hmax=20, width=7, seed=3, base=-30)
    return kids


def env_darkcity():
    # Lit street: black-clad enemies stand out against it at night.
    kids = [_ground("#4e5160")]
    kids += _buildings("Tower", ["#1c1e26", "#262833", "#181a20"], z=-7, hmin=8, hmax=16, width=5,
                       windows="#e8d060", flicker=True, seed=4)
    kids += _lamps("Lamp", glow="#a0f0ff", flicker_every=2)
    kids += _props("Neon", 13, lambda n, x, i: box(n, (x, 3.2, -5.9), (2.2, 0.5, 0.1),
                                                   ["#ff3080", "#30ffd0", "#ffa020"][i % 3],
                                                   extra=[{"type": "FlickerEffect", "pauzeBeforeStart": 0.3 * i,
                                                           "flickerSpeedStart": 8, "flickerSpeedEnd": 12,
                                                           "Duration": 100000, "GFX": [{"ref": n + "/Tube"}]}],
                                                   children=[box("Tube", (0, 0, 0.06), (2.0, 0.1, 0.05), "#ffffff")]))
    return kids


def env_alley():
    kids = [_ground("#4a4440")]
    kids += _buildings("Brick", ["#7a3a2a", "#6a3224"], z=-5, hmin=7, hmax=9, width=6, windows="#404850", seed=5,
                       facade="Brick")
    kids += _props("Dumpster", 10, lambda n, x, i: box(n, (x, 0.6, -3.4), (1.8, 1.2, 0.9), "#2a5a30",
                                                        children=[box("Lid", (0, 0.65, 0), (1.9, 0.1, 1.0), "#1e4024")]))
    kids += _props("Escape", 12, lambda n, x, i: box(n, (x - 2, 3.5, -4.2), (2.5, 0.1, 0.8), "#202020",
                                                      children=[box("Rail", (0, 0.5, 0.4), (2.5, 0.05, 0.05),
                                                                    "#202020")]))
    kids += _lamps("Lamp", spacing=12, flicker_every=2)
    return kids


def env_subway():
    kids = [_ground("#8a8478", surface="Paving"), box("TileWall", (-ENV_LENGTH / 2 + 8, 2.5, -4.2), (ENV_LENGTH + 20, 5, 0.3), "#d0d8d0"),
            box("Stripe", (-ENV_LENGTH / 2 + 8, 1.6, -4.0), (ENV_LENGTH + 20, 0.3, 0.1), "#2060a0"),
            box("Ceiling", (-ENV_LENGTH / 2 + 8, 5.1, -1), (ENV_LENGTH + 20, 0.2, 7), "#5a5a5a"),
            box("Track", (-ENV_LENGTH / 2 + 8, -0.3, 4.2), (ENV_LENGTH + 20, 0.2, 2), "#3a3028")]
    kids += _props("Pillar", 7, lambda n, x, i: box(n, (x, 2.5, -3.8), (0.5, 5, 0.5), "#b0b0a8"))
    kids += _props("Tube", 6, lambda n, x, i: box(n, (x, 4.9, -1), (1.6, 0.08, 0.25), "#f0fff8",
                                                  extra=[{"type": "FlickerEffect", "pauzeBeforeStart": 0.2 * i,
                                                          "flickerSpeedStart": 10, "flickerSpeedEnd": 14,
                                                          "Duration": 100000, "GFX": [{"ref": n + "/Light"}]}]
                                                  if i % 4 == 2 else None,
                                                  children=[box("Light", (0, -0.06, 0), (1.5, 0.04, 0.2),
                                                                "#ffffff")]))
    return kids


def env_market():
    kids = [_ground("#9a8a70", surface="Paving")]
    kids += _buildings("Shop", ["#d8c8a0", "#c8b088", "#e0d0b0"], z=-6, hmin=4, hmax=6, width=6, windows="#6a8aa0",
                       seed=6, facade="Brick", signs=["#c03030", "#2060a0", "#208040", "#d08020"])
    kids += _props("Stall", 6, lambda n, x, i: box(n, (x, 0.5, -3.3), (2.2, 1.0, 0.9), "#8a6040",
                                                   children=[box("Awning", (0, 1.4, 0.2), (2.4, 0.08, 1.3),
                                                                 ["#c03030", "#30a040", "#3060c0", "#e0a020"][i % 4]),
                                                             shape("Fruit", (0, 0.6, 0), {"shape": "sphere",
                                                                                         "radius": 0.2},
                                                                   "#f08020")]))
    return kids


def env_park():
    kids = [_ground("#4a8a3a", back=-30, surface="Concrete"), box("Path", (-ENV_LENGTH / 2 + 8, 0.01, -0.4), (ENV_LENGTH + 20, 0.02, 4), "#b0a080")]
    kids += _trees("Tree")
    kids += _props("Bench", 9, lambda n, x, i: box(n, (x, 0.45, -3.0), (1.6, 0.1, 0.5), "#7a5030",
                                                   children=[box("Back", (0, 0.35, -0.25), (1.6, 0.5, 0.08),
                                                                 "#7a5030")]))
    kids += _lamps("Lamp", color="#203020", spacing=10, flicker_every=5)
    kids += _buildings("Far", ["#a0a8b0", "#b0b8c0"], z=-26, hmin=10, hmax=18, width=8, seed=7)
    return kids


def env_construction():
    kids = [_ground("#8a7a5a", back=-14, surface="Concrete")]  # back to the crane
    kids += _props("Girder", 8, lambda n, x, i: box(n, (x, 3, -4.5), (0.3, 6, 0.3), "#d08020",
                                                    children=[box("Beam", (-2, 2.5, 0), (4, 0.3, 0.3), "#d08020")]))
    kids += _props("Cone", 5, lambda n, x, i: shape(n, (x, 0.3, 2.3 if i % 2 else -3.1),
                                                    {"shape": "cylinder", "radius": 0.15, "height": 0.6}, "#ff6010"))
    kids += _props("Pile", 15, lambda n, x, i: box(n, (x - 4, 0.25, 3.8), (3, 0.5, 1.2), "#a08060"))
    kids += [box("Crane", (-30, 9, -12), (1, 18, 1), "#e0b020", children=[box("Jib", (-6, 8.5, 0), (16, 0.6, 0.6),
                                                                               "#e0b020")])]
    return kids


def env_chinatown():
    kids = [_ground("#5a4a40", surface="Paving")]
    kids += _buildings("House", ["#7a2020", "#5a3020", "#8a6a30"], z=-6, hmin=5, hmax=8, width=6, windows="#f0c060",
                       seed=8, facade="Brick", signs=["#e02020", "#e0a020"])
    kids += _props("Lantern", 4, lambda n, x, i: shape(n, (x, 3.6, -3.5 + (i % 2) * 0.4), {"shape": "sphere",
                                                                                        "radius": 0.28}, "#e02020",
                                                       extra=[{"type": "FlickerEffect", "pauzeBeforeStart": 0.3 * i,
                                                               "flickerSpeedStart": 3, "flickerSpeedEnd": 5,
                                                               "Duration": 100000, "GFX": [{"ref": n + "/Flame"}]}]
                                                       if i % 3 == 0 else None,
                                                       children=[shape("Flame", (0, 0, 0.25), {"shape": "sphere",
                                                                                              "radius": 0.1},
                                                                       "#ffe060")]))
    kids += _props("Gate", 30, lambda n, x, i: box(n, (x - 6, 4.2, -2.2), (5, 0.5, 0.5), "#c02010",
                                                   children=[box("PostL", (-2.2, -2.1, 0), (0.4, 4.2, 0.4), "#c02010"),
                                                             box("PostR", (2.2, -2.1, 0), (0.4, 4.2, 0.4), "#c02010")]))
    return kids


def env_factory():
    kids = [_ground("#4a4a48"), box("Wall", (-ENV_LENGTH / 2 + 8, 3, -5), (ENV_LENGTH + 20, 6, 0.4), "#5a5048")]
    kids += _props("Pipe", 10, lambda n, x, i: shape(n, (x, 2 + (i % 3) * 0.8, -4.5),
                                                     {"shape": "cylinder", "radius": 0.2, "height": 9}, "#8a8a90",
                                                     rotation=(0, 0, 90)))
    kids += _props("Stack", 16, lambda n, x, i: shape(n, (x - 3, 9, -12), {"shape": "cylinder", "radius": 0.8,
                                                                          "height": 18}, "#6a4030"))
    kids += _props("Vat", 12, lambda n, x, i: shape(n, (x - 2, 1.2, -6.5), {"shape": "cylinder", "radius": 1.1,
                                                                          "height": 2.4}, "#707880"))
    kids += _lamps("Lamp", color="#303030", glow="#ffb060", spacing=9, flicker_every=2)
    return kids


def env_boardwalk():
    kids = [_ground("#9a8058", back=-4.5), _water(-8, -0.05),
            box("Boards", (-ENV_LENGTH / 2 + 8, 0.02, 1.5), (ENV_LENGTH + 20, 0.06, 3), "#6a4a30")]
    kids += [_boat("Boat%d" % i, -4 - i * 25, -10 - (i % 2) * 4, "#f0f0f0", "#c04040", 0.3 + 0.15 * i)
             for i in range(4)]
    kids += _props("Umbrella", 9, lambda n, x, i: shape(n, (x, 1.1, -3.6), {"shape": "cylinder", "radius": 0.04,
                                                                           "height": 2.2}, "#e0e0e0",
                                                        children=[shape("Top", (0, 1.1, 0), {"shape": "cylinder",
                                                                                            "radius": 1.0,
                                                                                            "height": 0.1},
                                                                        ["#e03030", "#30a0e0", "#f0c020"][i % 3])]))
    return kids


def env_forgotten():
    kids = [_ground("#5a6050", back=-20)]
    kids += _props("Ruin", 7, lambda n, x, i: box(n, (x, 1 + (i % 3), -5), (2.5, 2 + 2 * (i % 3), 1.2), "#7a8070",
                                                  rotation=(0, 0, (i % 5 - 2) * 4)))
    kids += _props("Column", 9, lambda n, x, i: shape(n, (x, 1.5 + (i % 2), -3.4), {"shape": "cylinder",
                                                                                   "radius": 0.35,
                                                                                   "height": 3 + 2 * (i % 2)},
                                                      "#a0a090"))
    kids += _trees("Overgrowth", spacing=11, z=-6.5, leaf="#2a5a2a")
    kids += _buildings("Shell", ["#4a5048", "#3a4038"], z=-18, hmin=6, hmax=14, width=8, seed=9)
    return kids


def env_bridge():
    kids = [_ground("#505458", back=-4.2), _water(-9, -0.09)]
    kids += _props("Truss", 6, lambda n, x, i: box(n, (x, 3, -3.8), (0.25, 6, 0.25), "#8a2a20",
                                                   rotation=(0, 0, 30 if i % 2 else -30)))
    kids += [box("TopChord", (-ENV_LENGTH / 2 + 8, 5.6, -3.8), (ENV_LENGTH + 20, 0.3, 0.3), "#8a2a20"),
             box("Rail", (-ENV_LENGTH / 2 + 8, 0.9, -3.5), (ENV_LENGTH + 20, 0.08, 0.08), "#b0b0b0")]
    kids += [_boat("Barge%d" % i, -20 - i * 30, -14, "#303030", "#a08040", 0.25) for i in range(3)]
    kids += _lamps("Lamp", spacing=10, flicker_every=4)
    return kids


def env_dojo():
    kids = [_ground("#a07848", surface="Concrete"), box("ScreenWall", (-ENV_LENGTH / 2 + 8, 2.5, -4.3), (ENV_LENGTH + 20, 5, 0.2),
                                    "#f0e8d0")]
    kids += _props("Beam", 4, lambda n, x, i: box(n, (x, 2.5, -4.15), (0.2, 5, 0.2), "#4a2a18"))
    kids += _props("Pillar", 10, lambda n, x, i: shape(n, (x, 2.5, -3.7), {"shape": "cylinder", "radius": 0.3,
                                                                         "height": 5}, "#8a2018"))
    kids += _props("Lantern", 7, lambda n, x, i: box(n, (x, 3.8, -3.8), (0.4, 0.6, 0.4), "#f0d8a0",
                                                     extra=[{"type": "FlickerEffect", "pauzeBeforeStart": 0.2 * i,
                                                             "flickerSpeedStart": 2, "flickerSpeedEnd": 3,
                                                             "Duration": 100000, "GFX": [{"ref": n + "/Candle"}]}]
                                                     if i % 2 == 0 else None,
                                                     children=[box("Candle", (0, 0, 0.21), (0.15, 0.25, 0.02),
                                                                   "#ffb030")]))
    return kids


# Environment number -> (theme, builder): what each shared stage looks like.
ENVIRONMENTS = {
    4: ("docks by day", lambda: env_docks(False)),
    5: ("warehouse", env_warehouse),
    6: ("rooftops", env_rooftops),
    7: ("dark city", env_darkcity),
    8: ("alley", env_alley),
    9: ("subway", env_subway),
    10: ("market", env_market),
    11: ("park", env_park),
    13: ("docks at night", lambda: env_docks(True)),
    14: ("construction site", env_construction),
    16: ("old town", env_chinatown),
    19: ("factory", env_factory),
    21: ("boardwalk", env_boardwalk),
    24: ("forgotten city", env_forgotten),
    25: ("bridge", env_bridge),
    27: ("dojo", env_dojo),
}

SKIES = {
    "darkcity": ["#05060c", "#101628", "#2a2440", "#3a2a30"],
    "forgottencity": ["#3a4a40", "#6a7a68", "#a0a890", "#c8b890"],
}


def sky(name, colors):
    return {"kind": "material", "shading": "unlit",
            "textures": [{"name": "_MainTex", "texture": {"asset": "Textures/Sky_" + name}}]}


def sky_texture(colors):
    return {"kind": "texture", "pattern": "gradient", "width": 4, "height": 256, "colors": colors, "wrap": "clamp",
            "filter": "linear"}


# The walking area's depth in every collision set the environments are used with: what stands up
# from the street (below a unit's head) stays behind its back edge or in front of its front edge.
WALK_BACK, WALK_FRONT = -3.65, 2.4


def _extent(o, at=(0.0, 0.0, 0.0)):
    """The (low, high) corners of an object and its children, from their meshes (rotation aside)."""
    p = [a + b for a, b in zip(at, o.get("position", (0, 0, 0)))]
    lo, hi = [1e9] * 3, [-1e9] * 3
    for c in o.get("components", []):
        mesh = c.get("mesh") if c.get("type") == "MeshRenderer" else None
        if not isinstance(mesh, dict):
            continue
        if "size" in mesh:
            half = [v / 2 for v in mesh["size"]]
        else:
            r = mesh.get("radius", 0.5)
            half = [r, mesh.get("height", 2 * r) / 2, r]
        lo = [min(a, b - h) for a, b, h in zip(lo, p, half)]
        hi = [max(a, b + h) for a, b, h in zip(hi, p, half)]
    for child in o.get("children", []):
        clo, chi = _extent(child, p)
        lo, hi = [min(a, b) for a, b in zip(lo, clo)], [max(a, b) for a, b in zip(hi, chi)]
    return lo, hi


def out_of_the_way(kids):
    """Moves props that reach into the walking area back (or forward) out of it: units would walk
    through them."""
    for o in kids:
        lo, hi = _extent(o)
        if hi[1] < 0.15 or lo[1] > 1.8 or lo[0] > hi[0]:
            continue
        centre = (lo[2] + hi[2]) / 2
        shift = 0.0
        if centre < 0 and hi[2] > WALK_BACK:
            shift = WALK_BACK - hi[2]
        elif centre > 0 and lo[2] < WALK_FRONT:
            shift = WALK_FRONT - lo[2]
        if shift:
            x, y, z = o["position"]
            o["position"] = r3((x, y, z + shift))
    return kids


def generate(out):
    for name, colors in SKIES.items():
        out.put(name, sky(name, colors))
        out.put("Textures/Sky_" + name, sky_texture(colors))
    for n, (theme, build) in ENVIRONMENTS.items():
        out.put("Envrionments/Environment%d" % n,
                {"kind": "template", "name": "Environment%d" % n, "children": out_of_the_way(build())})
    out.put("Items/Debris/Crate", debris("CrateDebris", "#a0703c"))
    out.put("Items/Debris/Barrel", debris("BarrelDebris", "#8a3020"))
    # Level 3's waves are content of their own; its boss fight closes their last stretch.
    out.put("Bosses/BossFight3", boss_fight_template("BossFight3", *LEVEL3_ARENA, LEVEL3_MINIONS, 1, health=False))
    lengths = {}
    for n in range(4, 29):
        plan, attackers = level_plan(n)
        length = level_length(len(plan))
        lengths[n] = length
        fight = boss_fight(out, "BossFight%d" % n, plan, LEVEL_STEPS[n])
        out.put("Waves/Wave%d" % n, waves_template("Wave%d" % n, plan, attackers, fight))
        # Stages 3-10 use their level's items: long enough for either.
        stage = level_length(len(level_plan(n, tournament=True)[0])) if n in STAGE_STEPS else 0
        out.put("Items/Items%d" % n, items_template("Items%d" % n, n, max(length, stage)))
        # Tournament stages share these sets and may run longer than the level: the full length.
        out.put("Colliders/LevelColliders%d" % n,
                colliders_template("LevelColliders%d" % n, level_length(MAX_WAVES)))
    for n in range(3, 11):
        plan, attackers = level_plan(n, tournament=True)
        fight = boss_fight(out, "TourniBossFight%d" % n, plan, STAGE_STEPS[n])
        out.put("Tournament/Tourni%d" % n, waves_template("Tourni%d" % n, plan, attackers, fight))
    return lengths


LEVEL3_ARENA = (-27.0, -41.0)  # where the fighter enters the last stretch, and its far end
LEVEL3_MINIONS = ["StreetThug", "KnifeRunner"]


def boss_fight(out, name, plan, step):
    """The boss-fight template of a plan whose last wave opens with a boss; None without one."""
    if not plan[-1][0].startswith("Boss"):
        return None
    i = len(plan) - 1
    path = "Bosses/" + name
    group = min(1 + int(step // 10), 3)  # minions at once
    out.put(path, boss_fight_template(name, -WAVE_LENGTH * i, -WAVE_LENGTH * (i + 1), boss_minions(plan), group))
    return path
