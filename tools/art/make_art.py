# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes every picture of the Dorvash assets folder again.

    python3 tools/art/make_art.py [ASSETS_DIR]

ASSETS_DIR defaults to the assets folder of this repository. The output is the same on every
run (no clock, no unseeded randomness), so a changed file in the tree means a changed drawing.
"""

import os
import sys

import help_diagrams
from icon import SIZE as ICON_SIZE
from icon import icon_layers, make_icon, make_small_icon
from pieces import SIZE, make_piece, piece_svg
from raster import GREEN, Canvas, bmp_bytes, png_bytes, svg_text
from scheme_vectors import VECTOR_SCHEMES
from schemes import SCHEMES, dps_text
from splash import make_splash

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    kwargs = {"encoding": "utf-8", "newline": ""} if mode == "w" else {}
    with open(path, mode, **kwargs) as f:
        f.write(data)


def make_builtin_pieces(assets):
    for side in ("blue", "red"):
        for kind in (1, 2, 3):
            write(os.path.join(assets, "pieces", f"{side}{kind}.bmp"),
                  bmp_bytes(make_piece(side, kind)))
            write(os.path.join(assets, "pieces", f"{side}{kind}.svg"), piece_svg(side, kind))


def make_schemes(assets):
    for folder, (draw, _size, _title) in SCHEMES.items():
        for side in ("blue", "red"):
            for kind in (1, 2, 3):
                write(os.path.join(assets, "schemes", folder, f"{side}{kind}.bmp"),
                      bmp_bytes(draw(side, kind)))
                write(os.path.join(assets, "schemes", folder, f"{side}{kind}.svg"),
                      VECTOR_SCHEMES[folder](side, kind))
        write(os.path.join(assets, "schemes", f"{folder}.dps"), dps_text(folder))


def make_help_pictures(assets):
    """The piece pictures of the help diagrams: the built-in ones with green made clear."""
    for side in ("blue", "red"):
        for kind in (1, 2, 3):
            write(os.path.join(assets, "help", f"{side}{kind}.png"),
                  png_bytes(make_piece(side, kind), transparent=GREEN))
    write(os.path.join(assets, "help", "blank.png"),
          png_bytes(Canvas(SIZE, SIZE, GREEN), transparent=GREEN))


def refresh_help_diagrams(assets, target=None):
    """Rewrites the diagram blocks of the help pages from the rules' own tables.

    A block runs from <!-- diagram NAME --> to <!-- end diagram -->; the prose around it
    is hand-written and left alone. Pages are read from `assets` and written to `target`.
    """
    target = target or assets
    blocks = help_diagrams.diagrams()
    for page in ("rules.html",):
        source = os.path.join(assets, "help", page)
        if not os.path.exists(source):
            continue
        with open(source, encoding="utf-8", newline="") as f:
            text = f.read()
        out, pos = [], 0
        while True:
            start = text.find("<!-- diagram ", pos)
            if start < 0:
                break
            name_end = text.index(" -->", start)
            name = text[start + len("<!-- diagram "):name_end]
            end = text.index("<!-- end diagram -->", name_end)
            out.append(text[pos:name_end + 4] + "\n" + blocks[name] + "\n")
            pos = end
        out.append(text[pos:])
        write(os.path.join(target, "help", page), "".join(out))


def make_splash_and_icon(assets):
    write(os.path.join(assets, "splash.png"), png_bytes(make_splash()))
    picture, alpha = make_icon()
    write(os.path.join(assets, "icons", "dorvash.png"), png_bytes(picture, alpha=alpha))
    write(os.path.join(assets, "icons", "dorvash.svg"), svg_text(ICON_SIZE, ICON_SIZE,
                                                                 icon_layers()))
    small, small_alpha = make_small_icon(48)
    write(os.path.join(assets, "icons", "dorvash-48.png"), png_bytes(small, alpha=small_alpha))


def main(argv):
    assets = argv[1] if len(argv) > 1 else DEFAULT_ASSETS
    make_builtin_pieces(assets)
    make_schemes(assets)
    make_help_pictures(assets)
    make_splash_and_icon(assets)
    refresh_help_diagrams(DEFAULT_ASSETS, assets)


if __name__ == "__main__":
    main(sys.argv)
