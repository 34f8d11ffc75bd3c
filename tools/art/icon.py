# SPDX-License-Identifier: GPL-3.0-or-later
"""The program icon: a crowned Blue Master in front of a corner of the board.

One drawing gives both files: the SVG lists the same shapes that the PNG is rendered from.
"""

from pieces import figure_layers
from raster import Canvas, Polygon, arc_points, rect, transform

SIZE = 256
WOOD = (120, 78, 40)
DARK_SQUARE, LIGHT_SQUARE = (40, 40, 48), (232, 226, 210)


def rounded_square(x0, y0, x1, y1, r):
    pts = []
    pts += arc_points(x1 - r, y0 + r, r, r, -90, 0, 6)
    pts += arc_points(x1 - r, y1 - r, r, r, 0, 90, 6)
    pts += arc_points(x0 + r, y1 - r, r, r, 90, 180, 6)
    pts += arc_points(x0 + r, y0 + r, r, r, 180, 270, 6)
    return Polygon(pts)


def outline_shape():
    return rounded_square(8, 8, SIZE - 8, SIZE - 8, 28)


def icon_layers():
    layers = [(outline_shape(), WOOD)]
    inner, n = 24, 4
    step = (SIZE - 2 * inner) / n
    for row in range(n):
        for col in range(n):
            colour = DARK_SQUARE if col % 2 == row % 2 else LIGHT_SQUARE
            layers.append((rect(inner + col * step, inner + row * step,
                                inner + (col + 1) * step, inner + (row + 1) * step), colour))
    scale = 6.0
    layers += figure_layers("blue", 1, scale, SIZE / 2 - 16 * scale, SIZE - 22 - 31 * scale,
                            outline=0.9)
    return layers


def make_icon(samples=3):
    """The picture and its opacity: clear outside the rounded square."""
    canvas = Canvas(SIZE, SIZE, WOOD)
    canvas.paint(icon_layers(), samples=samples)
    alpha = Canvas(SIZE, SIZE, (0, 0, 0))
    alpha.paint([(outline_shape(), (255, 255, 255))], samples=samples)
    return canvas, alpha


def make_small_icon(size, samples=4):
    """The same drawing at a smaller size, for menus and file managers that want one."""
    factor = size / SIZE
    canvas = Canvas(size, size, WOOD)
    canvas.paint([(transform(shape, factor), colour) for shape, colour in icon_layers()],
                 samples=samples)
    alpha = Canvas(size, size, (0, 0, 0))
    alpha.paint([(transform(outline_shape(), factor), (255, 255, 255))], samples=samples)
    return canvas, alpha
