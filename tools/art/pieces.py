# SPDX-License-Identifier: GPL-3.0-or-later
"""The six built-in piece pictures: standing figures on pure green.

All three figures share the pedestal, so the head tells them apart at a glance: the Master
is the tallest and wears a three-pointed crown, the Officer wears a crested helmet over broad
shoulders, the Pawn is short with a plain round head. Blue and Red differ only in colour.
Coordinates are in pixels of the 32 x 32 picture.
"""

from raster import GREEN, Canvas, Ellipse, Polygon, Stroke, rect, svg_text, transform

SIZE = 32

# Body colour (pure side colour) and the darker colour of outline and details.
SIDE_COLOURS = {
    "blue": ((0, 0, 255), (0, 0, 96)),
    "red": ((255, 0, 0), (96, 0, 0)),
}

# The light rim around each built-in figure: with the dark outline inside it, the figure's
# edge reads on dark and on light squares alike (pure blue on black alone is about 2.4 : 1).
RIMS = {
    "blue": (225, 230, 255),
    "red": (255, 228, 225),
}

KIND_NAMES = {1: "Master", 2: "Officer", 3: "Pawn"}


def pedestal():
    return [Polygon([(9, 25), (23, 25), (26, 27.5), (26, 30), (6, 30), (6, 27.5)])]


def master_body():
    return pedestal() + [
        Polygon([(12.5, 13), (19.5, 13), (23.5, 25.5), (8.5, 25.5)]),  # robe
        Ellipse(16, 14.5, 6.5, 2.5),  # shoulders
        Ellipse(16, 10.5, 3.6, 3.6),  # head
        # Crown: a broad band with three prongs, the middle one tallest, each with a ball.
        Polygon([(9, 8.5), (9, 4.5), (12, 6), (16, 4), (20, 6), (23, 4.5), (23, 8.5)]),
        Stroke(10.8, 7, 9.8, 2.6, 3.4),
        Stroke(16, 7, 16, 1.7, 3.6),
        Stroke(21.2, 7, 22.2, 2.6, 3.4),
    ]


def master_details():
    return [
        rect(9, 7.5, 23, 8.5),  # lower rim of the crown
        rect(10, 20, 22, 21),  # girdle of the robe
    ]


def officer_body():
    return pedestal() + [
        Polygon([(11.5, 15), (20.5, 15), (23, 25.5), (9, 25.5)]),  # tunic
        Ellipse(16, 16.5, 9, 2.2),  # epaulettes
        Ellipse(16, 12, 3.4, 3.4),  # face
        Ellipse(16, 9, 5.5, 4.6),  # helmet dome
        rect(8.5, 9, 23.5, 11),  # brim
        # Horsehair plume sweeping back from the top of the helmet.
        Ellipse(15, 4, 2.2, 2.2),
        Ellipse(17.5, 3, 2.2, 2.2),
        Ellipse(20.2, 3.3, 2.2, 2.2),
        Ellipse(22.4, 4.8, 2.1, 2.1),
        Ellipse(23.8, 6.9, 2.0, 2.0),
    ]


def officer_details():
    return [
        rect(8.5, 10, 23.5, 11),  # edge of the brim
        rect(15.5, 18, 16.5, 25),  # line of buttons
    ]


def pawn_body():
    return pedestal() + [
        Polygon([(13, 18), (19, 18), (22, 25.5), (10, 25.5)]),  # body
        Ellipse(16, 18.5, 5.5, 1.8),  # collar
        Ellipse(16, 13, 4.6, 4.6),  # head
    ]


def pawn_details():
    return []


FIGURES = {
    1: (master_body, master_details),
    2: (officer_body, officer_details),
    3: (pawn_body, pawn_details),
}


def make_piece(side, kind, rim=True):
    body_colour, dark = SIDE_COLOURS[side]
    canvas = Canvas(SIZE, SIZE, GREEN)
    body, details = FIGURES[kind]
    canvas.paint([(s, body_colour) for s in body()])
    canvas.outline(lambda c: c != GREEN, dark, GREEN)
    canvas.paint([(s, dark) for s in details()])
    if rim:
        add_rim(canvas, RIMS[side])
    return canvas


def add_rim(canvas, colour):
    """Turns the background pixels that touch the figure (side by side, not corner to corner)
    into a rim of the given colour."""
    rim = []
    for y in range(canvas.height):
        for x in range(canvas.width):
            if canvas.pixels[y][x] != GREEN:
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if 0 <= nx < canvas.width and 0 <= ny < canvas.height \
                        and canvas.pixels[ny][nx] != GREEN:
                    rim.append((x, y))
                    break
    for x, y in rim:
        canvas.pixels[y][x] = tuple(colour)


def _outline_of(shape, width):
    """Shapes that cover `shape` grown by `width` on every side."""
    if isinstance(shape, Ellipse):
        return [Ellipse(shape.cx, shape.cy, shape.rx + width, shape.ry + width)]
    if isinstance(shape, Stroke):
        return [Stroke(*shape.a, *shape.b, 2 * (shape.r + width))]
    pts = shape.points
    return [shape] + [Stroke(*pts[i - 1], *pts[i], 2 * width) for i in range(len(pts))]


def figure_layers(side, kind, scale, dx, dy, outline=1.0):
    """The figure as smooth vector layers, for pictures drawn larger than the board's
    (the about box and the icon): outline first, then the body, then the details."""
    body_colour, dark = SIDE_COLOURS[side]
    body, details = FIGURES[kind]
    shapes = [transform(s, scale, dx, dy) for s in body()]
    layers = [(o, dark) for s in shapes for o in _outline_of(s, outline * scale)]
    layers += [(s, body_colour) for s in shapes]
    layers += [(transform(s, scale, dx, dy), dark) for s in details()]
    return layers


# The vector pictures: the same figures drawn a little smaller, so that the dark outline and
# the light rim, grown outside the shapes instead of taking pixels from them, stay inside the
# picture. Widths are in pixels of the 32 x 32 picture.
VECTOR_SCALE = 0.88
VECTOR_SHIFT = (16 * (1 - VECTOR_SCALE), 3.2)
VECTOR_OUTLINE = 0.9
VECTOR_RIM = 1.0


def vector_layers(side, kind):
    """The built-in figure as vector layers: the light rim, the dark outline, the body in its
    side's pure colour and the details, each layer a union of grown shapes."""
    body_colour, dark = SIDE_COLOURS[side]
    body, details = FIGURES[kind]
    dx, dy = VECTOR_SHIFT
    shapes = [transform(s, VECTOR_SCALE, dx, dy) for s in body()]
    layers = [(o, RIMS[side]) for s in shapes
              for o in _outline_of(s, VECTOR_OUTLINE + VECTOR_RIM)]
    layers += [(o, dark) for s in shapes for o in _outline_of(s, VECTOR_OUTLINE)]
    layers += [(s, body_colour) for s in shapes]
    layers += [(transform(s, VECTOR_SCALE, dx, dy), dark) for s in details()]
    return layers


def piece_svg(side, kind):
    return svg_text(SIZE, SIZE, vector_layers(side, kind))
