# SPDX-License-Identifier: GPL-3.0-or-later
"""Hand-drawn stroke lettering for the name "Dorvash" (no font files needed).

Glyphs are drawn on a grid 10 units high: the baseline at y = 10, lower-case letters from
y = 4, capitals and ascenders from y = 0. Each glyph is a list of strokes and its advance.
"""

from raster import Stroke, arc_points


def _arc(cx, cy, rx, ry, a0, a1, steps=10):
    pts = arc_points(cx, cy, rx, ry, a0, a1, steps)
    return [(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]


def _glyph_D():
    return [((0, 0), (0, 10)), ((0, 0), (2.5, 0)), ((0, 10), (2.5, 10))] + \
        _arc(2.5, 5, 4, 5, -90, 90), 6.5


def _glyph_o():
    return _arc(3, 7, 3, 3, 0, 360, 16), 6


def _glyph_r():
    return [((0, 4), (0, 10))] + _arc(3.2, 7.2, 3.2, 3.2, 180, 270, 6), 3.6


def _glyph_v():
    return [((0, 4), (2.6, 10)), ((2.6, 10), (5.2, 4))], 5.2


def _glyph_a():
    return _arc(3, 7, 3, 3, 0, 360, 16) + [((6, 4), (6, 10))], 6


def _glyph_s():
    return _arc(2.5, 5.5, 2.5, 1.5, -20, -270, 10) + _arc(2.5, 8.5, 2.5, 1.5, -90, 160, 10), 5


def _glyph_h():
    return [((0, 0), (0, 10)), ((5, 7), (5, 10))] + _arc(2.5, 7, 2.5, 2.5, 180, 360, 8), 5


GLYPHS = {"D": _glyph_D, "o": _glyph_o, "r": _glyph_r, "v": _glyph_v, "a": _glyph_a,
          "s": _glyph_s, "h": _glyph_h}
GAP = 2.0


def text_width(text):
    return sum(GLYPHS[ch]()[1] for ch in text) + GAP * (len(text) - 1)


def text_strokes(text, left, top, scale, weight):
    """Strokes spelling `text` with its top left at (left, top), 10 units = 10 * scale px."""
    strokes = []
    x = 0.0
    for ch in text:
        segments, advance = GLYPHS[ch]()
        for (x0, y0), (x1, y1) in segments:
            strokes.append(Stroke(left + (x + x0) * scale, top + y0 * scale,
                                  left + (x + x1) * scale, top + y1 * scale, weight * scale))
        x += advance + GAP
    return strokes
