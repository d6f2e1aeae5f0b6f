"""One skinned body per unit, written as glTF: torso, limbs, hands and shoes as smooth surfaces whose
vertices near a joint lean on both bones, so elbows and knees bend without gaps; a face (eyes, pupils,
brows, nose, mouth, ears), hair and headgear on the head bone. Built over the skeleton of
Rigs/Humanoid.json (bone names unchanged, so the clips keep driving it), in its rest pose.

Everything is tables and a few surface builders: a unit is its colours, build, hair, headgear and
outfit, and the shared code places the parts.
"""
import json
import math
import os

from .common import RESOURCES
from .gltf import Mesh, write_glb

EYE, DARK, MOUTH, SOLE, BELT = "#f4f2ea", "#1c1418", "#7a2a2a", "#d8d0c0", "#2a2018"
MATERIALS = ["Skin", "Shirt", "Trousers", "Shoes", "Hair", "Gear", "Eye", "Dark", "Mouth", "Sole", "Belt", "Gloves"]


def skeleton():
    """[(bone, parent index, local translation, rest position in the model)] from the rig, depth first."""
    with open(os.path.join(RESOURCES, "Rigs", "Humanoid.json"), encoding="utf-8") as f:
        rig = json.load(f)
    out = []

    def walk(o, parent, base):
        local = o.get("position", [0, 0, 0])
        rest = [base[k] + local[k] for k in range(3)]
        out.append((o["name"], parent, local, rest))
        me = len(out) - 1
        for ch in o.get("children", []):
            walk(ch, me, rest)

    for ch in rig["children"]:
        walk(ch, None, [0.0, 0.0, 0.0])
    return out


def _hex(c):
    # glTF colour factors are linear.
    c = c.lstrip("#")
    lin = lambda v: v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return tuple(lin(int(c[i:i + 2], 16) / 255.0) for i in (0, 2, 4)) + (1.0,)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _unit(v):
    n = math.sqrt(_dot(v, v))
    return (v[0] / n, v[1] / n, v[2] / n) if n > 1e-9 else None


class Builder:
    def __init__(self):
        self.mesh = Mesh()
        self.bones = {b[0]: i for i, b in enumerate(skeleton())}

    def skin(self, weights):
        return {self.bones[b]: w for b, w in weights.items()}

    def grid(self, rows, skins, centres, mat, ink=1.0):
        """rows: rings of points (each the same length, closed around); skins and centres per row
        (the centre says which way is out); mat: a material name, or a function of a triangle's
        centre giving one."""
        m, s = self.mesh, len(rows[0])
        ids = []
        for i, row in enumerate(rows):
            line = []
            for j, p in enumerate(row):
                du = _sub(row[(j + 1) % s], row[(j - 1) % s])
                dv = _sub(rows[min(i + 1, len(rows) - 1)][j], rows[max(i - 1, 0)][j])
                n = _unit(_cross(du, dv))
                out = _sub(p, centres[i])
                if n is None:
                    n = _unit(out) or (0.0, 1.0, 0.0)
                elif _dot(n, out) < 0:
                    n = (-n[0], -n[1], -n[2])
                line.append(m.vertex(tuple(round(x, 5) for x in p), tuple(round(x, 5) for x in n),
                                     (j / s, i / max(len(rows) - 1, 1)), self.skin(skins[i]), ink))
            ids.append(line)
        for i in range(len(rows) - 1):
            for j in range(s):
                a, b, c, d = ids[i][j], ids[i][(j + 1) % s], ids[i + 1][(j + 1) % s], ids[i + 1][j]
                for tri in ((a, b, c), (a, c, d)):
                    pa, pb, pc = (m.pos[t] for t in tri)
                    if pa == pb or pb == pc or pa == pc:
                        continue
                    face = _cross(_sub(pb, pa), _sub(pc, pa))
                    centre = tuple((pa[k] + pb[k] + pc[k]) / 3 for k in range(3))
                    name = mat(centre) if callable(mat) else mat
                    if _dot(face, m.nrm[tri[0]]) < 0:
                        tri = (tri[0], tri[2], tri[1])
                    m.triangle(name, *tri)

    def ellipsoid(self, c, r, weights, mat, rows=8, cols=12, tilt=0.0, clamp_y=None, lat0=None, ink=1.0):
        """lat0: a function of the longitude (0 at the front, +z) giving the lowest latitude: a cap."""
        out = []
        for i in range(rows + 1):
            ring = []
            for j in range(cols):
                lon = 2 * math.pi * j / cols
                lo = lat0(lon) if lat0 else -math.pi / 2
                lat = lo + (math.pi / 2 - lo) * i / rows
                x, y, z = r[0] * math.cos(lat) * math.sin(lon), r[1] * math.sin(lat), r[2] * math.cos(lat) * math.cos(lon)
                if tilt:
                    x, y = x * math.cos(tilt) - y * math.sin(tilt), x * math.sin(tilt) + y * math.cos(tilt)
                p = (c[0] + x, c[1] + y, c[2] + z)
                if clamp_y is not None:
                    p = (p[0], max(p[1], clamp_y), p[2])
                ring.append(p)
            out.append(ring)
        self.grid(out, [weights] * len(out), [c] * len(out), mat, ink)

    def tube(self, rings, cols=12):
        """rings: (centre, rx, rz, weights, material of the band above) stacked along y."""
        rows, skins, centres = [], [], []
        for c, rx, rz, w, _ in rings:
            rows.append([(c[0] + rx * math.sin(2 * math.pi * j / cols), c[1], c[2] + rz * math.cos(2 * math.pi * j / cols))
                         for j in range(cols)])
            skins.append(w)
            centres.append(c)
        ys = [r[0][1] for r in rings]

        def mat(p):
            # The band a triangle lies in takes the material of its lower ring.
            for k in range(len(ys) - 1):
                lo, hi = min(ys[k], ys[k + 1]), max(ys[k], ys[k + 1])
                if lo - 1e-6 <= p[1] <= hi + 1e-6:
                    return rings[k][4]
            return rings[-1][4]
        self.grid(rows, skins, centres, mat)

    def rod(self, a, b, r0, r1, weights, mat, rings=4, cols=8, ink=1.0):
        """A tapering rod from a to b (spikes, a ponytail), closed at b."""
        d = _unit(_sub(b, a))
        side = _unit(_cross(d, (0.0, 0.0, 1.0))) or _unit(_cross(d, (1.0, 0.0, 0.0)))
        up = _cross(side, d)
        rows = []
        for i in range(rings + 1):
            t = i / rings
            c = tuple(a[k] + (b[k] - a[k]) * t for k in range(3))
            r = r0 + (r1 - r0) * t
            rows.append([tuple(c[k] + r * (math.cos(2 * math.pi * j / cols) * side[k] +
                                           math.sin(2 * math.pi * j / cols) * up[k]) for k in range(3))
                         for j in range(cols)])
        rows.append([b] * cols)
        centres = [tuple(a[k] + (b[k] - a[k]) * min(i / rings, 1) for k in range(3)) for i in range(rings + 2)]
        self.grid(rows, [weights] * len(rows), centres, mat, ink)


# Outfits: sleeves (none, short, long), legs (long, shorts), gloves, brows (calm, stern, angry).
def outfit_of(name, build, gear, enemy):
    wide = build[0]
    sleeves = "long" if gear in ("hood", "helmet") else ("none" if wide >= 1.2 else "short")
    legs = "shorts" if name in ("Mira", "Luz", "Jinx") else "long"
    gloves = name in ("Tank", "Brick", "Bolt", "Rex", "Brute", "MachineGunner", "LaserTrooper", "BossNightBaron")
    brows = "angry" if enemy else ("stern" if wide >= 1.1 else "calm")
    return sleeves, legs, gloves, brows


HEAD = (0.0, 1.73, 0.0)  # the head's centre at rest
HEAD_R = (0.105, 0.125, 0.11)


def _face(b, brows):
    head = {"Head": 1.0}
    cx, cy, cz = HEAD
    for s in (1, -1):
        b.ellipsoid((s * 0.039, cy + 0.012, 0.09), (0.023, 0.018, 0.014), head, "Eye", rows=4, cols=8, ink=0.0)
        b.ellipsoid((s * 0.037, cy + 0.011, 0.101), (0.011, 0.013, 0.007), head, "Dark", rows=4, cols=8, ink=0.0)
        tilt = {"calm": 0.0, "stern": -0.12, "angry": -0.38}[brows] * s
        b.ellipsoid((s * 0.041, cy + 0.043, 0.1), (0.027, 0.007, 0.009), head, "Hair", rows=3, cols=6, tilt=tilt,
                    ink=0.0)
        b.ellipsoid((s * 0.103, cy + 0.0, 0.0), (0.016, 0.03, 0.022), head, "Skin", rows=4, cols=6, ink=0.0)
    b.ellipsoid((0.0, cy - 0.013, 0.11), (0.014, 0.022, 0.016), head, "Skin", rows=4, cols=6, ink=0.0)
    b.ellipsoid((0.0, cy - 0.058, 0.097), (0.03, 0.007, 0.009), head, "Mouth", rows=3, cols=8, ink=0.0)


def _hairline(front, side, back):
    def f(lon):
        c = math.cos(lon)  # 1 at the front, -1 at the back
        return front * max(c, 0) + side * (1 - abs(c)) + back * max(-c, 0)
    return f


def _hair(b, style):
    head = {"Head": 1.0}
    cx, cy, cz = HEAD
    rx, ry, rz = HEAD_R
    shell = lambda grow, line: b.ellipsoid((cx, cy + 0.004, cz - 0.004), (rx + grow, ry + grow, rz + grow), head,
                                           "Hair", rows=5, cols=16, lat0=line)
    if style == "bald":
        return
    if style == "crew":
        shell(0.008, _hairline(0.62, 0.15, -0.35))
    elif style in ("short", "spiky", "topknot", "ponytail"):
        shell(0.016, _hairline(0.5, 0.0, -0.55))
    elif style == "long":
        shell(0.02, _hairline(0.5, -0.5, -1.1))
        b.ellipsoid((0.0, cy - 0.1, -0.075), (0.11, 0.15, 0.055), head, "Hair", rows=6, cols=12)
    elif style == "mohawk":
        shell(0.004, _hairline(0.7, 0.1, -0.4))
        b.ellipsoid((0.0, cy + 0.115, -0.01), (0.024, 0.07, 0.135), head, "Hair", rows=6, cols=10)
    else:
        raise ValueError(style)
    if style == "spiky":
        for k, (x, z) in enumerate([(0, 0.05), (-0.06, 0.0), (0.06, 0.0), (-0.035, -0.07), (0.035, -0.07), (0, -0.02)]):
            base = (x, cy + 0.105, z)
            tip = (x * 2.2, cy + 0.22 - abs(z) * 0.4, z * 2.0 - 0.03)
            b.rod(base, tip, 0.035, 0.01, head, "Hair", rings=2, cols=6)
    if style == "topknot":
        b.ellipsoid((0.0, cy + 0.15, -0.03), (0.045, 0.045, 0.045), head, "Hair", rows=5, cols=8)
    if style == "ponytail":
        b.ellipsoid((0.0, cy + 0.03, -0.125), (0.03, 0.03, 0.03), head, "Gear", rows=4, cols=8)
        b.rod((0.0, cy + 0.03, -0.13), (0.0, cy - 0.2, -0.2), 0.035, 0.015, head, "Hair", rings=4, cols=8)


def _headgear(b, kind):
    head = {"Head": 1.0}
    cx, cy, cz = HEAD
    rx, ry, rz = HEAD_R
    if kind is None:
        return
    if kind == "beanie":
        b.ellipsoid((cx, cy + 0.01, cz), (rx + 0.03, ry + 0.035, rz + 0.03), head, "Gear", rows=6, cols=16,
                    lat0=_hairline(0.42, 0.25, 0.05))
    elif kind == "headband":
        y = cy + 0.055
        band = lambda dy, g: ((cx, y + dy, cz), rx * 0.93 + g, rz * 0.93 + g, head, "Gear")
        b.tube([band(-0.02, 0.008), band(0.0, 0.016), band(0.02, 0.008)], cols=16)
        b.rod((0.0, y, -0.115), (0.03, y - 0.09, -0.17), 0.012, 0.008, head, "Gear", rings=2, cols=6)
    elif kind == "cap":
        b.ellipsoid((cx, cy + 0.012, cz), (rx + 0.022, ry + 0.02, rz + 0.022), head, "Gear", rows=6, cols=16,
                    lat0=_hairline(0.42, 0.3, 0.3))
        b.ellipsoid((0.0, cy + 0.055, 0.12), (0.085, 0.012, 0.075), head, "Gear", rows=3, cols=12)
    elif kind == "hood":
        b.ellipsoid((cx, cy - 0.01, cz - 0.01), (rx + 0.045, ry + 0.05, rz + 0.04), head, "Gear", rows=7, cols=16,
                    lat0=_hairline(0.58, -1.0, -1.3))
    elif kind == "helmet":
        b.ellipsoid((cx, cy + 0.01, cz), (rx + 0.032, ry + 0.03, rz + 0.032), head, "Gear", rows=6, cols=16,
                    lat0=_hairline(0.38, -0.2, -0.5))
        b.ellipsoid((0.0, cy + 0.012, 0.105), (0.092, 0.026, 0.03), head, "Dark", rows=3, cols=12)
    else:
        raise ValueError(kind)


def body(build, style, gear, outfit):
    """The body's mesh, in the rig's rest pose (the model's own space: y up, the face toward +z)."""
    wide, tall, thick = build
    sleeves, legs, gloves, brows = outfit
    b = Builder()
    H, S, C, N = "Hips", "Spine", "Chest", "Neck"
    w = wide
    slim = 0.92 if thick < 0.9 else 1.0
    torso = [((0, 0.82, 0), 0.0, 0.0, {H: 1}, "Trousers"),
             ((0, 0.85, 0), 0.11 * w, 0.085, {H: 1}, "Trousers"),
             ((0, 0.92, 0), 0.165 * w, 0.115, {H: 1}, "Trousers"),
             ((0, 1.0, 0), 0.158 * w, 0.11, {H: 0.7, S: 0.3}, "Belt"),
             ((0, 1.04, 0), 0.152 * w * slim, 0.106, {H: 0.3, S: 0.7}, "Shirt"),
             ((0, 1.14, 0), 0.146 * w * slim, 0.104, {S: 1}, "Shirt"),
             ((0, 1.26, 0), 0.166 * w, 0.115, {S: 0.5, C: 0.5}, "Shirt"),
             ((0, 1.36, 0), 0.19 * w, 0.126, {C: 1}, "Shirt"),
             ((0, 1.44, 0), 0.196 * w, 0.12, {C: 1}, "Shirt"),
             ((0, 1.5, 0), 0.16 * w, 0.1, {C: 0.8, N: 0.2}, "Shirt"),
             ((0, 1.535, 0), 0.068, 0.062, {C: 0.4, N: 0.6}, "Skin"),
             ((0, 1.56, 0), 0.05, 0.05, {N: 1}, "Skin"),
             ((0, 1.66, 0), 0.05, 0.05, {N: 0.4, "Head": 0.6}, "Skin"),
             ((0, 1.68, 0), 0.0, 0.0, {"Head": 1}, "Skin")]
    b.tube(torso, cols=16)
    # The head's skin: the neck runs into it.
    b.ellipsoid(HEAD, HEAD_R, {"Head": 1.0}, "Skin", rows=10, cols=16)
    _face(b, brows)
    _hair(b, style)
    _headgear(b, gear)
    for s, side in ((1, "L"), (-1, "R")):
        up, lo, hand = "UpperArm_" + side, "LowerArm_" + side, "Hand_" + side
        x = s * (0.22 + (w - 1) * 0.11)
        t = thick
        sleeve_end = {"none": 1.49, "short": 1.3, "long": 0.93}[sleeves]
        rings = [(1.535, 0.0, {C: 0.5, up: 0.5}), (1.525, 0.04, {C: 0.5, up: 0.5}), (1.5, 0.062 * t, {C: 0.3, up: 0.7}),
                 (1.44, 0.06 * t, {up: 1}), (1.3, 0.053 * t, {up: 1}), (1.18, 0.047 * t, {up: 0.5, lo: 0.5}),
                 (1.06, 0.046 * t, {lo: 1}), (0.94, 0.037 * t, {lo: 0.8, hand: 0.2}), (0.9, 0.03, {lo: 0.5, hand: 0.5}),
                 (0.89, 0.0, {hand: 1})]
        b.tube([((x, y, 0), r, r, wt, "Shirt" if y >= sleeve_end - 1e-6 else "Skin") for y, r, wt in reversed(rings)],
               cols=10)
        hmat = "Gloves" if gloves else "Skin"
        b.ellipsoid((x, 0.835, 0.005), (0.044 * t, 0.06, 0.038 * t), {hand: 1}, hmat, rows=6, cols=10)
        b.ellipsoid((x - s * 0.012, 0.86, 0.034), (0.016, 0.03, 0.017), {hand: 1}, hmat, rows=4, cols=6)
        ul, ll, foot = "UpperLeg_" + side, "LowerLeg_" + side, "Foot_" + side
        lx = s * (0.1 + (w - 1) * 0.06)
        knee_mat = "Skin" if legs == "shorts" else "Trousers"
        leg = [(1.0, 0.07, {H: 0.5, ul: 0.5}), (0.92, 0.09 * t, {H: 0.3, ul: 0.7}), (0.78, 0.083 * t, {ul: 1}),
               (0.62, 0.072 * t, {ul: 1}), (0.48, 0.062 * t, {ul: 0.5, ll: 0.5}), (0.36, 0.062 * t, {ll: 1}),
               (0.22, 0.05 * t, {ll: 1}), (0.11, 0.043 * t, {ll: 0.7, foot: 0.3}), (0.08, 0.03, {ll: 0.5, foot: 0.5}),
               (0.07, 0.0, {foot: 1})]
        b.tube([((lx, y, 0), r, r * 1.05, wt, "Trousers" if y > 0.56 or legs == "long" else knee_mat)
                for y, r, wt in reversed(leg)], cols=10)
        b.ellipsoid((lx, 0.045, 0.045), (0.06, 0.055, 0.128), {foot: 1}, lambda p: "Sole" if p[1] < 0.012 else "Shoes",
                    rows=6, cols=12, clamp_y=0.0)
    return b.mesh


def palette(shirt, trousers, skin, shoes, hair, gear_colour):
    return [("Skin", _hex(skin)), ("Shirt", _hex(shirt)), ("Trousers", _hex(trousers)), ("Shoes", _hex(shoes)),
            ("Hair", _hex(hair or "#202020")), ("Gear", _hex(gear_colour)), ("Eye", _hex(EYE)), ("Dark", _hex(DARK)),
            ("Mouth", _hex(MOUTH)), ("Sole", _hex(SOLE)), ("Belt", _hex(BELT)), ("Gloves", _hex("#2a2a2a"))]


def unit_model(colours, build, style, gear, gear_colour, outfit):
    """The glTF file of one unit: colours (shirt, trousers, skin, shoes, hair)."""
    mesh = body(build, style, gear, outfit)
    return write_glb(mesh, palette(*colours, gear_colour), skeleton())


GEAR_COLOURS = {"beanie": "#703020", "headband": "#d02020", "helmet": "#c0c0c8"}
