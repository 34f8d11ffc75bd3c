# SPDX-License-Identifier: GPL-3.0-or-later
"""Vector versions of the Classic and Stone schemes, drawn sharp at every square size.

The shapes, colours and shading follow the bitmaps of schemes.py; each figure also gets a
light rim outside its dark outline, so that its edge reads on dark squares as well as on
light ones (the bitmaps keep their look for settings that still name them).
"""

import random

from raster import Ellipse, _num, hex_colour, mix
from schemes import (CLASSIC_COLOURS, CLASSIC_SIZE, GOLD, GOLD_DARK, STONE_COLOURS, STONE_SIZE,
                     crown, grow, shield, stone_carving, stone_outline)

# The light rims, as those of the built-in pieces.
RIMS = {
    "blue": (225, 230, 255),
    "red": (255, 228, 225),
}
OUTLINE = 1.3  # the dark outline outside the shape, in pixels of the bitmap
RIM = 1.0  # the light rim outside the outline


def document(size, defs, body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n'
            f'  <defs>\n    ' + "\n    ".join(defs) + '\n  </defs>\n  ' + "\n  ".join(body)
            + '\n</svg>\n')


def gradient(name, start, end, stops):
    """A linear gradient in picture coordinates; stops are (offset, colour)."""
    parts = "".join(f'<stop offset="{_num(o)}" stop-color="{hex_colour(c)}"/>' for o, c in stops)
    return (f'<linearGradient id="{name}" gradientUnits="userSpaceOnUse" '
            f'x1="{_num(start[0])}" y1="{_num(start[1])}" x2="{_num(end[0])}" '
            f'y2="{_num(end[1])}">{parts}</linearGradient>')


def points(polygon):
    return " ".join(f"{_num(x)},{_num(y)}" for x, y in polygon.points)


def grown_polygon(polygon, by, colour):
    """The polygon grown by `by` on every side: filled and stroked with round joins."""
    fill = hex_colour(colour)
    return (f'<polygon points="{points(polygon)}" fill="{fill}" stroke="{fill}" '
            f'stroke-width="{_num(2 * by)}" stroke-linejoin="round"/>')


def circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{_num(cx)}" cy="{_num(cy)}" r="{_num(r)}" fill="{fill}"{extra}/>'


def classic_svg(side, kind):
    light, dark, rim = CLASSIC_COLOURS[side]
    radius = {1: 14.5, 2: 12.5, 3: 10}[kind]
    c = CLASSIC_SIZE / 2
    # The bitmap's light falls from the top left: light at 1.5 radii before the centre along
    # the diagonal, dark at 1.5 radii after it.
    reach = 0.75 * radius
    defs = [gradient("shade", (c - reach, c - reach), (c + reach, c + reach),
                     [(0, light), (1, dark)])]
    body = [
        circle(c, c, radius + RIM, hex_colour(RIMS[side])),
        circle(c, c, radius, hex_colour(rim)),
        circle(c, c, radius - OUTLINE, "url(#shade)"),
        # The groove inside the rim, as on a turned wooden token.
        circle(c, c, radius - 2.7, "none",
               f' stroke="{hex_colour(rim)}" stroke-opacity="0.6" stroke-width="1"'),
    ]
    emblem = {1: [crown(c, c + 0.5, 13)], 2: [shield(c, c, 10)], 3: [Ellipse(c, c, 3.2)]}[kind]
    for shape in emblem:
        body.append(grow(shape, 1.0).svg(hex_colour(GOLD_DARK)))
        body.append(shape.svg(hex_colour(GOLD)))
    return document(CLASSIC_SIZE, defs, body)


def stone_shade_stops(base):
    """The bitmap's lighting, lighter towards the top left and darker towards the bottom
    right, as gradient stops along the direction (0.6, 0.8)."""
    def at(t):
        return mix(base, (255, 255, 255), t) if t > 0 else mix(base, (0, 0, 0), -t)
    return [(0, at(0.3)), (13.5 / 31.5, at(0)), (1, at(-0.4))]


def stone_svg(side, kind):
    base, outline, carving = STONE_COLOURS[side]
    c = STONE_SIZE / 2
    (shape,) = stone_outline(kind)

    def along(p):
        return (c + 0.6 * p, 20 + 0.8 * p)

    defs = [gradient("shade", along(-11.25), along(20.25), stone_shade_stops(base))]
    body = [
        grown_polygon(shape, OUTLINE + RIM, RIMS[side]),
        grown_polygon(shape, OUTLINE, outline),
        f'<polygon points="{points(shape)}" fill="url(#shade)"/>',
    ]
    # Grain: the same speckles on every run and for both sides, so the sides differ in tint.
    # Each lies wholly inside the stone (no clipping in the SVG profile Qt renders).
    grain = random.Random(1000 + kind)
    x0, y0, x1, y1 = shape.bbox()
    speckles = []
    while len(speckles) < 60:
        x, y, r = grain.uniform(x0, x1), grain.uniform(y0, y1), grain.uniform(0.5, 1.1)
        tone = "#ffffff" if grain.random() < 0.5 else "#000000"
        opacity = grain.uniform(0.06, 0.14)
        if all(shape.contains(x + dx, y + dy) for dx, dy in ((-r, 0), (r, 0), (0, -r), (0, r))):
            speckles.append(circle(x, y, r, tone, f' fill-opacity="{_num(opacity)}"'))
    lit = hex_colour(mix(base, (255, 255, 255), 0.5))
    lines = []
    for shift, colour in ((1.1, lit), (0, hex_colour(carving))):
        for line in stone_carving(kind):
            lines.append(f'<line x1="{_num(line.a[0] + shift)}" y1="{_num(line.a[1] + shift)}" '
                         f'x2="{_num(line.b[0] + shift)}" y2="{_num(line.b[1] + shift)}" '
                         f'stroke="{colour}" stroke-width="{_num(2 * line.r)}" '
                         f'stroke-linecap="round"/>')
    body += speckles + lines
    return document(STONE_SIZE, defs, body)


VECTOR_SCHEMES = {
    "classic": classic_svg,
    "stone": stone_svg,
}
