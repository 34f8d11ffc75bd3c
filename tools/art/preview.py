# SPDX-License-Identifier: GPL-3.0-or-later
"""Preview sheets: colour-keyed piece pictures drawn on dark and light squares, enlarged.

    python3 tools/art/preview.py OUT.png PICTURE.bmp [PICTURE.bmp ...]

Each picture gets a column: on top a dark square, below a light one, as on the board, and
at the bottom the picture at its real size, so clarity at 32 px can be judged too.
"""

import sys

from raster import GREEN, Canvas, png_bytes, read_bmp

DARK = (0, 0, 0)
LIGHT = (255, 255, 255)
GAP = (128, 128, 128)


def sheet(pictures, zoom=6):
    size = max(max(w, h) for w, h, _ in pictures)
    cell = size * zoom
    width = len(pictures) * (cell + 8) + 8
    height = 2 * cell + size * 2 + 32
    out = Canvas(width, height, GAP)
    for i, (w, h, rows) in enumerate(pictures):
        left = 8 + i * (cell + 8)
        for square, top in ((DARK, 8), (LIGHT, 8 + cell)):
            for y in range(cell):
                for x in range(cell):
                    out.set(left + x, top + y, square)
            for y in range(h * zoom):
                for x in range(w * zoom):
                    c = rows[y // zoom][x // zoom]
                    if c != GREEN:
                        out.set(left + x, top + y, c)
        # Real size, on a dark and a light square side by side.
        top = 16 + 2 * cell
        for j, square in enumerate((DARK, LIGHT)):
            for y in range(size):
                for x in range(size):
                    c = rows[y][x] if y < h and x < w else GREEN
                    out.set(left + j * size + x, top + y, square if c == GREEN else c)
    return out


def main(argv):
    pictures = []
    for path in argv[2:]:
        with open(path, "rb") as f:
            pictures.append(read_bmp(f.read()))
    with open(argv[1], "wb") as f:
        f.write(png_bytes(sheet(pictures)))


if __name__ == "__main__":
    main(sys.argv)
