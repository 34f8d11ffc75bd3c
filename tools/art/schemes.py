# SPDX-License-Identifier: GPL-3.0-or-later
"""The two picture schemes that ship with Dorvash: Classic and Stone.

Classic: round, shaded tokens in three sizes (Master largest), each with a gold emblem:
a crown, a shield, a dot. 32 x 32, like the built-in pictures.
Stone: side-tinted stones with a carved emblem: a tall standing stone for the Master, a broad
block for the Officer, a low pebble for the Pawn. 40 x 40, so the board grows.

Every silhouette is drawn with hard edges against pure green, the only transparent colour;
shading and emblems stay inside the silhouette, so nothing ever blends into the key.
"""

import random

from raster import GREEN, Canvas, Ellipse, Polygon, Stroke, arc_strokes, mix

CLASSIC_SIZE = 32
STONE_SIZE = 40

CLASSIC_COLOURS = {  # light, dark, rim
    "blue": ((120, 150, 255), (10, 20, 150), (0, 0, 80)),
    "red": ((255, 130, 115), (150, 10, 10), (80, 0, 0)),
}
GOLD, GOLD_DARK = (250, 214, 80), (140, 96, 10)


def inside_mask(canvas):
    return [[canvas.get(x, y) != GREEN for x in range(canvas.width)]
            for y in range(canvas.height)]


def shade(canvas, mask, colour_at):
    for y in range(canvas.height):
        for x in range(canvas.width):
            if mask[y][x]:
                canvas.set(x, y, colour_at(x, y))


def crown(cx, cy, s):
    """A three-pointed crown, s units wide, centred on (cx, cy)."""
    h = s * 0.7
    x0, x1, y0, y1 = cx - s / 2, cx + s / 2, cy - h / 2, cy + h / 2
    return Polygon([(x0, y1), (x0, y0), (cx - s / 4, cy), (cx, y0 - h * 0.15), (cx + s / 4, cy),
                    (x1, y0), (x1, y1)])


def shield(cx, cy, s):
    """A heater shield, s units wide."""
    top, mid, bottom = cy - s * 0.55, cy + s * 0.1, cy + s * 0.65
    return Polygon([(cx - s / 2, top), (cx + s / 2, top), (cx + s / 2, mid),
                    (cx, bottom), (cx - s / 2, mid)])


def classic_token(side, kind):
    light, dark, rim = CLASSIC_COLOURS[side]
    radius = {1: 14.5, 2: 12.5, 3: 10}[kind]
    c = CLASSIC_SIZE / 2
    canvas = Canvas(CLASSIC_SIZE, CLASSIC_SIZE, GREEN)
    canvas.paint([(Ellipse(c, c, radius), dark)])
    mask = inside_mask(canvas)
    # Light falls from the top left.
    shade(canvas, mask, lambda x, y: mix(light, dark, max(0.0, min(1.0, 0.5 + (
        (x + 0.5 - c) + (y + 0.5 - c)) / (3 * radius)))))
    canvas.outline(lambda px: px != GREEN, rim, GREEN)
    # A groove inside the rim, as on a turned wooden token.
    groove = [(x, y) for y in range(CLASSIC_SIZE) for x in range(CLASSIC_SIZE)
              if mask[y][x] and radius - 3.2 <= ((x + .5 - c) ** 2 + (y + .5 - c) ** 2) ** .5
              < radius - 2.2]
    for x, y in groove:
        canvas.set(x, y, mix(canvas.get(x, y), rim, 0.6))
    emblem = {
        1: [crown(c, c + 0.5, 13)],
        2: [shield(c, c, 10)],
        3: [Ellipse(c, c, 3.2)],
    }[kind]
    for shape in emblem:
        canvas.paint([(grow(shape, 1.0), GOLD_DARK)], samples=4)
        canvas.paint([(shape, GOLD)], samples=4)
    return canvas


def grow(shape, by):
    """A slightly larger copy of a shape about its own centre, for emblem outlines."""
    x0, y0, x1, y1 = shape.bbox()
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    if isinstance(shape, Ellipse):
        return Ellipse(shape.cx, shape.cy, shape.rx + by, shape.ry + by)
    scale = 1 + 2 * by / max(x1 - x0, y1 - y0)
    return Polygon([(cx + (x - cx) * scale, cy + (y - cy) * scale) for x, y in shape.points])


STONE_COLOURS = {  # base stone colour, its dark outline, carving
    "blue": ((55, 80, 175), (10, 15, 60), (15, 25, 80)),
    "red": ((180, 55, 35), (60, 10, 5), (80, 20, 10)),
}


def stone_outline(kind):
    """Rough, hewn outlines; all stand on the same ground line."""
    if kind == 1:  # tall standing stone
        return [Polygon([(12, 7), (16, 3), (23, 2.5), (28, 6), (30.5, 15), (32.5, 28), (33, 37),
                         (7, 37), (8, 27), (9.5, 15)])]
    if kind == 2:  # broad block
        return [Polygon([(6.5, 17), (9, 12), (16, 10), (25, 10.5), (31, 12.5), (34, 18),
                         (34.5, 37), (5.5, 37)])]
    return [Polygon([(9, 31), (11, 25), (17, 22), (25, 22.5), (30, 26), (31.5, 32), (30, 37),
                     (10, 37)])]  # low pebble


def stone_carving(kind):
    """Carved lines of the emblem, as strokes."""
    c = STONE_SIZE / 2
    if kind == 1:
        return [Stroke(13, 26, 27, 26, 1.6), Stroke(13, 26, 13, 17, 1.6),
                Stroke(27, 26, 27, 17, 1.6), Stroke(13, 17, 16.5, 21.5, 1.6),
                Stroke(16.5, 21.5, c, 15, 1.6), Stroke(c, 15, 23.5, 21.5, 1.6),
                Stroke(23.5, 21.5, 27, 17, 1.6)]
    if kind == 2:
        return [Stroke(14, 17, 26, 17, 1.6), Stroke(14, 17, 14, 24, 1.6),
                Stroke(26, 17, 26, 24, 1.6), Stroke(14, 24, c, 31, 1.6),
                Stroke(26, 24, c, 31, 1.6), Stroke(c, 19, c, 28, 1.4)]
    return arc_strokes(c, 30, 3.2, 3.0, 0, 360, 1.6)


def stone(side, kind):
    base, outline, carving = STONE_COLOURS[side]
    canvas = Canvas(STONE_SIZE, STONE_SIZE, GREEN)
    canvas.paint([(shape, base) for shape in stone_outline(kind)])
    mask = inside_mask(canvas)
    # Grain: the same pattern on every run and for both sides, so the sides differ only in tint.
    grain = random.Random(1000 + kind)
    noise = [[grain.uniform(-1, 1) for _ in range(STONE_SIZE)] for _ in range(STONE_SIZE)]
    c = STONE_SIZE / 2

    def texture(x, y):
        light = 0.05 - ((x - c) * 0.6 + (y - 20) * 0.8) / 45.0
        n = noise[y][x] * 0.10
        t = max(-0.4, min(0.3, light + n))
        return mix(base, (255, 255, 255), t) if t > 0 else mix(base, (0, 0, 0), -t)

    shade(canvas, mask, texture)
    canvas.outline(lambda px: px != GREEN, outline, GREEN)
    # A carving is a dark groove with a lit lower edge.
    lit = mix(base, (255, 255, 255), 0.5)
    lines = stone_carving(kind)
    shifted = [Stroke(l.a[0] + 1.1, l.a[1] + 1.1, l.b[0] + 1.1, l.b[1] + 1.1, 2 * l.r)
               for l in lines]
    canvas.paint([(l, lit) for l in shifted], samples=1)
    canvas.paint([(l, carving) for l in lines], samples=1)
    return canvas


SCHEMES = {
    "classic": (classic_token, CLASSIC_SIZE, "Classic"),
    "stone": (stone, STONE_SIZE, "Stone"),
}


def dps_text(folder, extension="svg"):
    """A picture-scheme file in the layout the program writes: INI sections, CR LF lines. The
    shipped schemes name their vector pictures; the bitmaps stay for settings that name them."""
    lines = ["[Blue]"]
    lines += [f"Blue{k}=schemes/{folder}/blue{k}.{extension}" for k in (1, 2, 3)]
    lines += ["[Red]"]
    lines += [f"Red{k}=schemes/{folder}/red{k}.{extension}" for k in (1, 2, 3)]
    return "".join(line + "\r\n" for line in lines)
