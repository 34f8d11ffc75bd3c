# SPDX-License-Identifier: GPL-3.0-or-later
"""The about-box picture: the name above a board in play, a Master standing on each side."""

from lettering import text_strokes, text_width
from pieces import figure_layers
from raster import Canvas, mix, rect

WIDTH, HEIGHT = 300, 225
SQUARE = 18
BOARD_LEFT, BOARD_TOP = (WIDTH - 8 * SQUARE) // 2, 70
DARK_SQUARE, LIGHT_SQUARE = (20, 20, 24), (236, 232, 220)
WOOD = (112, 72, 36)
GOLD, GOLD_SHADOW = (244, 204, 92), (30, 14, 8)

# A few pieces of a game in progress: (side, kind, column, row).
POSITION = [
    ("red", 1, 4, 1), ("red", 1, 6, 1), ("red", 2, 4, 2), ("red", 2, 5, 2), ("red", 3, 3, 3),
    ("red", 3, 6, 3), ("red", 3, 5, 4), ("blue", 3, 4, 5), ("blue", 3, 3, 6),
    ("blue", 3, 7, 6), ("blue", 2, 5, 6), ("blue", 2, 4, 7), ("blue", 1, 5, 8),
    ("blue", 1, 3, 8),
]


def background():
    top, bottom = (16, 22, 60), (58, 18, 30)
    return [(rect(0, y, WIDTH, y + 1), mix(top, bottom, y / (HEIGHT - 1))) for y in range(HEIGHT)]


def board():
    x0, y0 = BOARD_LEFT, BOARD_TOP
    layers = [(rect(x0 - 4, y0 - 4, x0 + 8 * SQUARE + 4, y0 + 8 * SQUARE + 4), WOOD)]
    for row in range(8):
        for col in range(8):
            colour = DARK_SQUARE if col % 2 == row % 2 else LIGHT_SQUARE
            layers.append((rect(x0 + col * SQUARE, y0 + row * SQUARE,
                                x0 + (col + 1) * SQUARE, y0 + (row + 1) * SQUARE), colour))
    scale = SQUARE / 32
    for side, kind, col, row in POSITION:
        layers += figure_layers(side, kind, scale, x0 + (col - 1) * SQUARE,
                                y0 + (row - 1) * SQUARE, outline=1.2)
    return layers


def title():
    scale, weight = 4.2, 1.5
    left = (WIDTH - text_width("Dorvash") * scale) / 2
    top = 12
    shadow = [(s, GOLD_SHADOW) for s in text_strokes("Dorvash", left + 2, top + 2, scale, weight)]
    return shadow + [(s, GOLD) for s in text_strokes("Dorvash", left, top, scale, weight)]


def guardians():
    scale = 2.0
    bottom = BOARD_TOP + 8 * SQUARE + 4
    return (figure_layers("blue", 1, scale, 6, bottom - 31 * scale) +
            figure_layers("red", 1, scale, WIDTH - 6 - 32 * scale, bottom - 31 * scale))


def make_splash(samples=3):
    canvas = Canvas(WIDTH, HEIGHT, (0, 0, 0))
    canvas.paint(background(), samples=1)
    canvas.paint(board() + title() + guardians(), samples=samples)
    return canvas
