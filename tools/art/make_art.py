"""Makes every picture of the Dorvash assets folder again.

    python3 tools/art/make_art.py [ASSETS_DIR]

ASSETS_DIR defaults to the assets folder of this repository. The output is the same on every
run (no clock, no unseeded randomness), so a changed file in the tree means a changed drawing.
"""

import os
import sys

from pieces import make_piece
from raster import bmp_bytes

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


def main(argv):
    assets = argv[1] if len(argv) > 1 else DEFAULT_ASSETS
    make_builtin_pieces(assets)


if __name__ == "__main__":
    main(sys.argv)
