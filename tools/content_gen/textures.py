"""The scenery's textures, drawn as PNG files: brick, concrete, paving, asphalt with its markings,
windows with frames and lit panes, shop signs, roof tar, ring canvas. Light, mostly grey images
that a material's colour tints, so one brick serves every red, brown or yellow wall.

Plain Python (zlib and struct): the same bytes on every machine with the same zlib, for --check.
"""
import math
import struct
import zlib

SIZE = 128


def png(width, height, rows):
    """rows: height lists of width (r, g, b) or (r, g, b, a) tuples, 0-255."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    kind = 6 if len(rows[0][0]) == 4 else 2

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0


def noise(x, y, cell, seed, period):
    """Smooth value noise that tiles every `period` pixels."""
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    p = max(1, int(period / cell))
    v = lambda i, j: _hash(i % p, j % p, seed)
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx
    b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx
    return a + (b - a) * sy


def grain(x, y, seed, size=SIZE):
    return 0.55 * noise(x, y, 16, seed, size) + 0.3 * noise(x, y, 6, seed + 1, size) + 0.15 * _hash(x, y, seed + 2)


def _c(v):
    return max(0, min(255, int(round(v))))


def _grey(v, tint=(1.0, 1.0, 1.0)):
    return (_c(v * tint[0]), _c(v * tint[1]), _c(v * tint[2]))


def image(fn, w=SIZE, h=SIZE):
    return png(w, h, [[fn(x, y) for x in range(w)] for y in range(h)])


def brick(x, y):
    # Eight courses of four bricks, every other course offset by half a brick.
    course, bw = SIZE // 8, SIZE // 4
    row = y // course
    bx = (x + (bw // 2 if row % 2 else 0)) % SIZE
    col = bx // bw
    mortar = y % course < 2 or bx % bw < 2
    if mortar:
        return _grey(150 + 20 * grain(x, y, 7), (1.0, 0.98, 0.94))
    shade = 0.8 + 0.25 * _hash(col, row, 3)
    return _grey((170 + 60 * grain(x, y, 5)) * shade)


def concrete(x, y):
    v = 175 + 45 * grain(x, y, 11) - 30 * max(0.0, noise(x, y, 32, 12, SIZE) - 0.6)
    if x % 64 < 1 or y % 64 < 1:  # formwork joints
        v -= 35
    return _grey(v)


def paving(x, y):
    # Slabs with thin grout, each its own shade of stone, never two colours in turn.
    slab = 32
    sx, sy = x // slab, y // slab
    if x % slab < 2 or y % slab < 2:
        return _grey(135 + 15 * grain(x, y, 21))
    return _grey((178 + 24 * grain(x, y, 22)) * (0.93 + 0.08 * _hash(sx * 3 + sy, sy * 5 + sx, 23)), (1.0, 0.97, 0.92))


def asphalt(x, y):
    v = 70 + 40 * grain(x, y, 31) + 25 * (_hash(x, y, 32) > 0.93)
    c = _grey(v)
    # A dashed lane line near the top and a solid kerb line near the bottom.
    if 10 <= y < 16 and (x % 64) < 40:
        c = _grey(225 + 20 * grain(x, y, 33), (1.0, 0.97, 0.8))
    if 118 <= y < 122:
        c = _grey(215 + 20 * grain(x, y, 34), (1.0, 0.92, 0.55))
    return c


def window(x, y):
    # A frame, a sill, two panes with a cross bar; the pane glows brighter toward its middle.
    f = 10
    if x < f or x >= SIZE - f or y < f or y >= SIZE - f or abs(x - SIZE // 2) < 4 or abs(y - 52) < 3:
        return _grey(60 + 25 * grain(x, y, 41), (0.95, 0.92, 0.9))
    if y >= SIZE - f - 6:
        return _grey(200)
    dx, dy = (x - SIZE / 2) / (SIZE / 2), (y - SIZE / 2) / (SIZE / 2)
    glow = 1.0 - 0.35 * (dx * dx + dy * dy)
    blind = 0.9 if (y // 6) % 2 and y < 52 else 1.0
    return _grey(255 * glow * blind)


def sign(x, y):
    # A sign board: a border, a panel and three blocks of "lettering".
    b = 8
    if x < b or x >= 2 * SIZE - b or y < b or y >= SIZE // 2 - b:
        return _grey(245)
    for k in range(3):
        x0 = 30 + k * 70
        if x0 <= x < x0 + 50 and 20 <= y < 44 and not ((x - x0) % 12 < 3 and y > 28):
            return _grey(250, (1.0, 0.95, 0.7))
    return _grey(120 + 25 * grain(x, y, 51))


def roof(x, y):
    v = 95 + 45 * grain(x, y, 61)
    if y % 32 < 2:
        v -= 30
    return _grey(v)


def canvas(x, y):
    weave = 8 * ((x % 4 < 2) ^ (y % 4 < 2))
    v = 205 + 30 * grain(x, y, 71) + weave
    if 8 <= y < 14 or SIZE - 14 <= y < SIZE - 8:
        v = 240
    return _grey(v)


def blob(x, y):
    # The soft ground shadow under a unit: black, most opaque in the middle, clear at the rim.
    d = math.hypot(x - 31.5, y - 31.5) / 32
    a = (1.0 - min(1.0, max(0.0, (d - 0.2) / 0.8))) ** 0.7
    return (0, 0, 0, _c(255 * a))


IMAGES = {"Brick": (brick, SIZE, SIZE), "Concrete": (concrete, SIZE, SIZE), "Paving": (paving, SIZE, SIZE),
          "Asphalt": (asphalt, SIZE, SIZE), "Windows": (window, SIZE, SIZE), "Sign": (sign, 2 * SIZE, SIZE // 2),
          "Roof": (roof, SIZE, SIZE), "Canvas": (canvas, SIZE, SIZE), "BlobShadow": (blob, 64, 64)}


def texture(name, filt="linear"):
    return {"kind": "texture", "pattern": "image", "image": "Textures/Images/" + name,
            "wrap": "clamp" if name == "BlobShadow" else "repeat", "filter": filt}


def generate(out):
    for name, (fn, w, h) in IMAGES.items():
        out.put("Textures/Images/" + name, image(fn, w, h), ext=".png")
        out.put("Textures/" + name, texture(name))
