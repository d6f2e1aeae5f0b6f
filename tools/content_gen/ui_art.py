"""The UI kit's pictures, drawn as vectors into PNGs: rounded panels and buttons (drawn in nine
parts, so any size keeps its corners), the joystick's base and knob, and the icons of the
controls, pause, back, coin and lock.

Art is white and greys on transparency, so an Image's colour tints it: one picture serves every
panel colour. Shapes are signed distance functions; a pixel's cover is its distance to the edge,
which gives smooth edges without supersampling. Plain Python, so it runs wherever the generators
do, and the output is byte for byte the same on every run.
"""
import math
import struct
import zlib

# --- PNG -----------------------------------------------------------------------------------


def png(width, height, rgba):
    """rgba: a flat list of floats (0..1), four per pixel, top row first."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        row = rgba[y * width * 4:(y + 1) * width * 4]
        raw.extend(max(0, min(255, int(v * 255 + 0.5))) for v in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


# --- Shapes: each is (distance function, bounding box) ---------------------------------------
# Distances are in pixels, negative inside. Coordinates: x right, y down, pixel centres at +0.5.


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, width):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2,
            (cx - r - width, cy - r - width, cx + r + width, cy + r + width))


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    r = min(radius, hx, hy)

    def d(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return (d, (x0, y0, x1, y1))


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1.0

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return (d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polygon(points, round_by=0.0):
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            ll = ex * ex + ey * ey or 1.0
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (by - ay):
                inside = not inside
        return (-best if inside else best) - round_by
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (d, (min(xs) - round_by, min(ys) - round_by, max(xs) + round_by, max(ys) + round_by))


def union(*shapes):
    return (lambda x, y: min(s[0](x, y) for s in shapes),
            (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
             max(s[1][2] for s in shapes), max(s[1][3] for s in shapes)))


def cut(shape, hole):
    return (lambda x, y: max(shape[0](x, y), -hole[0](x, y)), shape[1])


def grow(shape, by):
    b = shape[1]
    return (lambda x, y: shape[0](x, y) - by, (b[0] - by, b[1] - by, b[2] + by, b[3] + by))


def moved(shape, dx, dy):
    b = shape[1]
    return (lambda x, y: shape[0](x - dx, y - dy), (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy))


# --- Painting --------------------------------------------------------------------------------


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [0.0] * (size * size * 4)

    def paint(self, shape, color, soft=1.0, shade=None):
        """Lays a shape over what is there. color: (r, g, b, a); soft: the edge's width in
        pixels (wider for shadows); shade(x, y) -> grey multiplier, for bevels and highlights."""
        d, (x0, y0, x1, y1) = shape
        pad = soft + 1
        lo_x, lo_y = max(0, int(x0 - pad)), max(0, int(y0 - pad))
        hi_x, hi_y = min(self.size, int(x1 + pad) + 1), min(self.size, int(y1 + pad) + 1)
        r, g, b, a = color
        for y in range(lo_y, hi_y):
            fy = y + 0.5
            for x in range(lo_x, hi_x):
                fx = x + 0.5
                cover = 0.5 - d(fx, fy) / soft
                if cover <= 0:
                    continue
                alpha = a * min(1.0, cover)
                k = shade(fx, fy) if shade else 1.0
                i = (y * self.size + x) * 4
                p = self.px
                inv = p[i + 3] * (1 - alpha)
                out_a = alpha + inv
                for c, v in ((0, r * k), (1, g * k), (2, b * k)):
                    p[i + c] = (v * alpha + p[i + c] * inv) / out_a
                p[i + 3] = out_a

    def png(self):
        return png(self.size, self.size, self.px)


WHITE = (1, 1, 1, 1)
SHADOW = (0, 0, 0, 0.45)
INK = (0.12, 0.12, 0.16, 1)  # icons' dark details: stay dark under any tint


def panel_art(size=96, radius=26, button=False):
    c = Canvas(size)
    m = 6  # room for the shadow
    body = box(m, m - 2, size - m, size - m - 2, radius)
    c.paint(moved(body, 0, 4), SHADOW, soft=5)
    top, bottom = m - 2, size - m - 2
    # The face is the tint itself in the middle, a shade darker toward its foot.
    face = lambda x, y: 1.0 - 0.14 * max(0.0, (y - top) / (bottom - top) - 0.5)
    if button:
        # A lip under the face: the button stands up from the screen.
        c.paint(moved(body, 0, 3), (0.55, 0.55, 0.55, 1))
        c.paint(body, WHITE, shade=face)
    else:
        c.paint(body, WHITE, shade=face)
        c.paint(cut(body, grow(body, -2.5)), (0.72, 0.72, 0.72, 1))
    return c.png()


def round_button_art(size=128):
    c = Canvas(size)
    h = size / 2
    r = h - 7
    c.paint(circle(h, h + 4, r), SHADOW, soft=5)
    c.paint(circle(h, h + 3, r), (0.55, 0.55, 0.55, 1))
    c.paint(circle(h, h, r), WHITE, shade=lambda x, y: 1.0 - 0.12 * max(0.0, (y - 7) / (2 * r) - 0.5))
    c.paint(ring(h, h, r - 1.5, 3), (0.72, 0.72, 0.72, 1))
    return c.png()


def stick_base_art(size=128):
    c = Canvas(size)
    h = size / 2
    c.paint(circle(h, h, h - 4), (1, 1, 1, 0.28))
    c.paint(ring(h, h, h - 6, 4), (1, 1, 1, 0.9))
    for ang in range(4):  # direction marks
        a = ang * math.pi / 2
        ux, uy = math.cos(a), math.sin(a)
        tip = (h + ux * (h - 14), h + uy * (h - 14))
        side = (-uy * 9, ux * 9)
        base = (h + ux * (h - 26), h + uy * (h - 26))
        c.paint(polygon([tip, (base[0] + side[0], base[1] + side[1]), (base[0] - side[0], base[1] - side[1])], 1.5),
                (1, 1, 1, 0.75))
    return c.png()


def knob_art(size=96):
    c = Canvas(size)
    h = size / 2
    c.paint(circle(h, h + 3, h - 6), SHADOW, soft=4)
    c.paint(circle(h, h, h - 6), WHITE, shade=lambda x, y: 1.0 - 0.25 * max(0.0, (y - 6) / (size - 12)))
    c.paint(ring(h, h, h - 9, 3), (0.75, 0.75, 0.75, 1))
    c.paint(circle(h - 10, h - 12, 12), (1, 1, 1, 0.45), soft=6)
    return c.png()


# --- Icons: 96 pixels, white with dark ink lines --------------------------------------------


def icon_canvas():
    return Canvas(96)


def fist():
    c = icon_canvas()
    palm = box(22, 40, 74, 82, 12)
    fingers = [box(20 + i * 13.5, 20, 20 + i * 13.5 + 14, 50, 7) for i in range(4)]
    thumb = capsule(26, 60, 56, 56, 8)
    shape = union(palm, *fingers)
    c.paint(grow(shape, 4), INK)
    c.paint(shape, WHITE)
    for i in range(1, 4):  # creases between the fingers
        x = 20 + i * 13.5
        c.paint(capsule(x, 24, x, 46, 1.4), INK)
    c.paint(grow(thumb, 3), INK)
    c.paint(thumb, WHITE)
    return c.png()


def boot():
    c = icon_canvas()
    leg = box(34, 12, 58, 52, 6)
    foot = box(34, 44, 84, 72, 12)
    sole = box(30, 66, 86, 80, 6)
    shape = union(leg, foot)
    c.paint(grow(union(shape, sole), 4), INK)
    c.paint(shape, WHITE)
    c.paint(sole, (0.7, 0.7, 0.7, 1))
    c.paint(capsule(40, 26, 52, 26, 1.6), INK)  # laces
    c.paint(capsule(40, 36, 52, 36, 1.6), INK)
    for i, y in enumerate((30, 46, 62)):  # the swing
        c.paint(capsule(8 + i * 2, y, 22, y, 2.5), WHITE)
    return c.png()


def shield():
    c = icon_canvas()
    pts = [(48, 10), (80, 20)]
    for i in range(1, 10):
        t = i / 10
        pts.append((80 - 32 * t * t, 20 + 62 * t))
    pts.append((48, 86))
    for i in range(9, 0, -1):
        t = i / 10
        pts.append((16 + 32 * t * t, 20 + 62 * t))
    pts.append((16, 20))
    s = polygon(pts, 1)
    c.paint(grow(s, 4), INK)
    c.paint(s, WHITE, shade=lambda x, y: 1.0 if x < 48 else 0.82)
    c.paint(capsule(48, 22, 48, 74, 2), INK)
    return c.png()


def jump():
    c = icon_canvas()
    for y, a in ((16, 1.0), (44, 1.0)):
        ch = polygon([(48, y), (80, y + 30), (66, y + 30), (48, y + 13), (30, y + 30), (16, y + 30)], 2)
        c.paint(grow(ch, 3.5), INK)
        c.paint(ch, (1, 1, 1, a))
    c.paint(box(30, 82, 66, 88, 3), WHITE)
    return c.png()


def pause():
    c = icon_canvas()
    for x in (26, 56):
        b = box(x, 20, x + 16, 76, 5)
        c.paint(b, WHITE)
    return c.png()


def back():
    c = icon_canvas()
    head = polygon([(14, 48), (46, 20), (46, 76)], 3)
    bar = box(36, 38, 82, 58, 6)
    c.paint(union(head, bar), WHITE)
    return c.png()


def coin():
    c = icon_canvas()
    c.paint(circle(48, 50, 40), SHADOW, soft=3)
    c.paint(circle(48, 48, 40), WHITE)
    c.paint(ring(48, 48, 31, 4), (0.72, 0.72, 0.72, 1))
    c.paint(polygon(star_points(48, 48, 20, 8.5), 0.8), (0.8, 0.8, 0.8, 1))
    return c.png()


def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star():
    c = icon_canvas()
    s = polygon(star_points(48, 52, 42, 18), 2)
    c.paint(grow(s, 4), INK)
    c.paint(s, WHITE, shade=lambda x, y: 1.0 if y < 50 else 0.85)
    return c.png()


def lock():
    c = icon_canvas()
    shackle = cut(ring(48, 40, 18, 9), box(0, 40, 96, 96))
    legs = union(box(25.5, 38, 34.5, 50), box(61.5, 38, 70.5, 50))
    body = box(18, 46, 78, 88, 9)
    c.paint(grow(union(shackle, legs, body), 3), INK)
    c.paint(union(shackle, legs), (0.8, 0.8, 0.8, 1))
    c.paint(body, WHITE)
    c.paint(union(circle(48, 62, 6), box(45, 62, 51, 76, 2)), INK)
    return c.png()


ICONS = {"Punch": fist, "Kick": boot, "Defend": shield, "Jump": jump, "Pause": pause, "Back": back,
         "Coin": coin, "Lock": lock, "Star": star}

# Nine-part sprites: the fraction of the picture each corner takes, and its size on screen.
KIT = {
    "Panel": (lambda: panel_art(), 0.34, 22),
    "Button": (lambda: panel_art(button=True), 0.34, 20),
}


def generate(put_bytes, put_json):
    """put_bytes(resource path with extension, bytes); put_json(resource path, document)."""
    for name, draw in sorted(ICONS.items()):
        put_bytes(f"Resources/UI/Kit/Icon{name}.png", draw())
        put_json(f"Resources/UI/Kit/Icon{name}Texture", {"kind": "texture", "pattern": "image",
                                                          "image": f"UI/Kit/Icon{name}", "wrap": "clamp"})
        put_json(f"Resources/UI/Kit/Icon{name}", {"kind": "sprite", "texture": f"UI/Kit/Icon{name}Texture"})
    for name, (draw, border, size) in sorted(KIT.items()):
        put_bytes(f"Resources/UI/Kit/{name}.png", draw())
        put_json(f"Resources/UI/Kit/{name}Texture", {"kind": "texture", "pattern": "image", "image": f"UI/Kit/{name}",
                                                      "wrap": "clamp"})
        put_json(f"Resources/UI/Kit/{name}", {"kind": "sprite", "texture": f"UI/Kit/{name}Texture",
                                              "border": border, "borderSize": size})
    for name, draw in (("RoundButton", round_button_art), ("StickBase", stick_base_art), ("StickKnob", knob_art)):
        put_bytes(f"Resources/UI/Kit/{name}.png", draw())
        put_json(f"Resources/UI/Kit/{name}Texture", {"kind": "texture", "pattern": "image", "image": f"UI/Kit/{name}",
                                                      "wrap": "clamp"})
        put_json(f"Resources/UI/Kit/{name}", {"kind": "sprite", "texture": f"UI/Kit/{name}Texture"})
