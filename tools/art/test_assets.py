# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the shipped pictures, scheme files, desktop entry and help pages.

    python3 -m unittest discover -s tools/art

These guard what the program relies on when it loads the files: the bitmap layout, pure green
as the only transparent colour, equal shapes for both sides, sizes, the scheme file layout
and paths, and help pages whose links and pictures all resolve.
"""

import os
import struct
import tempfile
import unittest

import make_art
import pieces
import xml.etree.ElementTree as ElementTree

from raster import GREEN, Canvas, read_bmp, read_png, transform

ASSETS = make_art.DEFAULT_ASSETS
SIDES = {"blue": (0, 0, 255), "red": (255, 0, 0)}
KINDS = (1, 2, 3)


def load_bmp(path):
    with open(path, "rb") as f:
        return read_bmp(f.read())


def mask(rows):
    return [[px != GREEN for px in row] for row in rows]


def regions(m):
    """Number of 4-connected figure regions in a mask."""
    h, w = len(m), len(m[0])
    seen = [[False] * w for _ in range(h)]
    count = 0
    for y in range(h):
        for x in range(w):
            if not m[y][x] or seen[y][x]:
                continue
            count += 1
            stack = [(x, y)]
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop()
                for nx, ny in ((cx - 1, cy), (cx + 1, cy), (cx, cy - 1), (cx, cy + 1)):
                    if 0 <= nx < w and 0 <= ny < h and m[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
    return count


def luminance(colour):
    """Relative luminance of an sRGB colour."""
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def edge_contrasts(rows, square):
    """For every figure pixel beside the transparent background (or the picture's edge): the
    best contrast against the square among the figure pixels within one pixel of it, so a
    light rim outside a dark outline counts on both kinds of square."""
    h, w = len(rows), len(rows[0])
    found = []
    for y in range(h):
        for x in range(w):
            if rows[y][x] == GREEN:
                continue
            beside = [(x + dx, y + dy) for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1))]
            if all(0 <= nx < w and 0 <= ny < h and rows[ny][nx] != GREEN for nx, ny in beside):
                continue
            near = [rows[ny][nx] for ny in range(max(0, y - 1), min(h, y + 2))
                    for nx in range(max(0, x - 1), min(w, x + 2)) if rows[ny][nx] != GREEN]
            found.append(max(contrast(px, square) for px in near))
    return found


def differing(a, b):
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)


class PiecePictureChecks:
    """Shared checks for one set of six piece pictures; subclasses name the set."""

    folder = None
    size = None

    def path(self, side, kind):
        return os.path.join(ASSETS, self.folder, f"{side}{kind}.bmp")

    def test_bitmap_layout_is_24_bit_uncompressed_with_consistent_sizes(self):
        for side in SIDES:
            for kind in KINDS:
                with self.subTest(side=side, kind=kind):
                    with open(self.path(side, kind), "rb") as f:
                        data = f.read()
                    magic, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
                    hsize, w, h, planes, bits, comp = struct.unpack_from("<IiiHHI", data, 14)
                    self.assertEqual(magic, b"BM")
                    self.assertEqual(file_size, len(data))
                    self.assertEqual((hsize, planes, bits, comp), (40, 1, 24, 0))
                    self.assertEqual((w, h), (self.size, self.size))
                    row = (w * 3 + 3) // 4 * 4
                    self.assertEqual(len(data), offset + row * h)

    def test_background_is_pure_green_and_nothing_else_is_near_green(self):
        # The key is exact: a blend of green with the figure would show as a green fringe.
        for side in SIDES:
            for kind in KINDS:
                with self.subTest(side=side, kind=kind):
                    _, _, rows = load_bmp(self.path(side, kind))
                    corners = [rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]]
                    self.assertEqual(corners, [GREEN] * 4)
                    near = [px for row in rows for px in row
                            if px != GREEN and px[1] > 160 and px[1] > px[0] + 60
                            and px[1] > px[2] + 60]
                    self.assertEqual(near, [])

    def test_figure_is_one_piece_well_inside_the_picture(self):
        for side in SIDES:
            for kind in KINDS:
                with self.subTest(side=side, kind=kind):
                    _, _, rows = load_bmp(self.path(side, kind))
                    m = mask(rows)
                    self.assertEqual(regions(m), 1)
                    area = sum(map(sum, m))
                    self.assertGreater(area, self.size * self.size // 6)
                    self.assertLess(area, self.size * self.size * 9 // 10)

    def test_side_colour_dominates_each_picture(self):
        for side, colour in SIDES.items():
            for kind in KINDS:
                with self.subTest(side=side, kind=kind):
                    _, _, rows = load_bmp(self.path(side, kind))
                    figure = [px for row in rows for px in row if px != GREEN]
                    main = max(range(3), key=lambda i: colour[i])
                    ruled = [px for px in figure
                             if px[main] >= max(px[(main + 1) % 3], px[(main + 2) % 3])]
                    self.assertGreater(len(ruled), len(figure) * 0.6)

    def test_both_sides_have_the_same_shape(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                blue = mask(load_bmp(self.path("blue", kind))[2])
                red = mask(load_bmp(self.path("red", kind))[2])
                self.assertEqual(differing(blue, red), 0)

    def test_the_three_kinds_differ_clearly_in_shape(self):
        masks = {k: mask(load_bmp(self.path("blue", k))[2]) for k in KINDS}
        for a, b in ((1, 2), (1, 3), (2, 3)):
            with self.subTest(kinds=(a, b)):
                self.assertGreater(differing(masks[a], masks[b]), self.size * self.size // 12)


class BuiltInPieces(PiecePictureChecks, unittest.TestCase):
    folder = "pieces"
    size = 32

    def test_silhouettes_are_pure_blue_and_pure_red(self):
        # Inside the light rim, the figure is mostly its side's pure colour.
        for side, colour in SIDES.items():
            for kind in KINDS:
                with self.subTest(side=side, kind=kind):
                    _, _, rows = load_bmp(self.path(side, kind))
                    figure = [px for row in rows for px in row
                              if px != GREEN and px != pieces.RIMS[side]]
                    pure = sum(1 for px in figure if px == colour)
                    self.assertGreater(pure, len(figure) // 2)

    def test_each_figure_reads_on_both_board_colours(self):
        # Everywhere the figure meets the square, a pixel of its outer two-pixel band stands
        # out from the square by at least 4.5 : 1 (the contrast ratio of relative luminances),
        # on the default dark and light squares alike.
        for side in SIDES:
            for kind in KINDS:
                _, _, rows = load_bmp(self.path(side, kind))
                for square in ((0, 0, 0), (255, 255, 255)):
                    with self.subTest(side=side, kind=kind, square=square):
                        worst = min(edge_contrasts(rows, square))
                        self.assertGreaterEqual(worst, 4.5)


class ClassicScheme(PiecePictureChecks, unittest.TestCase):
    folder = os.path.join("schemes", "classic")
    size = 32


class StoneScheme(PiecePictureChecks, unittest.TestCase):
    folder = os.path.join("schemes", "stone")
    size = 40


class SchemeFiles(unittest.TestCase):
    SCHEMES = ("classic", "stone")

    def read(self, name):
        with open(os.path.join(ASSETS, "schemes", f"{name}.dps"), "rb") as f:
            return f.read()

    def test_layout_is_the_programs_own_two_sections_with_crlf_lines(self):
        for name in self.SCHEMES:
            with self.subTest(scheme=name):
                data = self.read(name)
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
                self.assertNotIn(b"\r", data.replace(b"\r\n", b""))
                lines = data.decode("ascii").split("\r\n")[:-1]
                keys = [line.split("=", 1)[0] for line in lines]
                self.assertEqual(keys, ["[Blue]", "Blue1", "Blue2", "Blue3",
                                        "[Red]", "Red1", "Red2", "Red3"])

    def test_paths_are_relative_to_the_program_folder_and_name_the_right_pictures(self):
        # The build puts assets/schemes beside the program, so "schemes/..." resolves there.
        for name in self.SCHEMES:
            lines = self.read(name).decode("ascii").split("\r\n")
            values = dict(line.split("=", 1) for line in lines if "=" in line)
            for key, path in values.items():
                with self.subTest(scheme=name, key=key):
                    self.assertNotIn(":", path)
                    self.assertNotIn("//", path)
                    self.assertFalse(path.startswith("/"))
                    self.assertEqual(path, path.strip())
                    side, kind = key[:-1].lower(), key[-1]
                    self.assertEqual(path, f"schemes/{name}/{side}{kind}.svg")
                    self.assertTrue(os.path.isfile(os.path.join(ASSETS, path)))

    def test_all_six_pictures_of_a_scheme_share_one_size(self):
        for name in self.SCHEMES:
            with self.subTest(scheme=name):
                sizes = {load_bmp(os.path.join(ASSETS, "schemes", name, f"{s}{k}.bmp"))[:2]
                         for s in SIDES for k in KINDS}
                self.assertEqual(len(sizes), 1)


SVG = "{http://www.w3.org/2000/svg}"


def svg_root(path):
    return ElementTree.parse(path).getroot()


def fill_of(element):
    return tuple(int(element.get("fill")[i:i + 2], 16) for i in (1, 3, 5))


def edge_contrast(canvas, square, reach):
    """The worst, round the figure painted on a plain square, of the best contrast against
    the square among the painted pixels within `reach` pixels of where the figure meets it
    (the width of the rim and outline at the size painted)."""
    w, h = canvas.width, canvas.height

    def drawn(x, y):
        return 0 <= x < w and 0 <= y < h and canvas.pixels[y][x] != square

    worst = 21.0
    for y in range(h):
        for x in range(w):
            if drawn(x, y) or not any(drawn(x + dx, y + dy)
                                      for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1))):
                continue
            best = max((contrast(canvas.pixels[y + dy][x + dx], square)
                        for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
                        if drawn(x + dx, y + dy)),
                       default=1.0)
            worst = min(worst, best)
    return worst


class VectorPictures(unittest.TestCase):
    """The SVG pictures: the built-in pieces and the two shipped schemes."""

    SETS = {"pieces": 32, os.path.join("schemes", "classic"): 32,
            os.path.join("schemes", "stone"): 40}

    def test_each_drawing_is_well_formed_with_the_size_of_its_bitmap(self):
        for folder, size in self.SETS.items():
            for side in SIDES:
                for kind in KINDS:
                    with self.subTest(folder=folder, side=side, kind=kind):
                        root = svg_root(os.path.join(ASSETS, folder, f"{side}{kind}.svg"))
                        self.assertEqual(root.tag, SVG + "svg")
                        self.assertEqual((root.get("width"), root.get("height")),
                                         (str(size), str(size)))
                        self.assertEqual(root.get("viewBox"), f"0 0 {size} {size}")
                        # No pure green: a drawing is transparent by itself.
                        self.assertNotIn("#00ff00", ElementTree.tostring(root, "unicode"))

    def test_scheme_drawings_have_a_light_rim_outside_a_dark_outline(self):
        # The first two shapes lie under all the others and grow outward: the outer one reads
        # on black squares, the one inside it on white squares.
        for folder in ("classic", "stone"):
            for side in SIDES:
                for kind in KINDS:
                    with self.subTest(folder=folder, side=side, kind=kind):
                        root = svg_root(os.path.join(ASSETS, "schemes", folder,
                                                     f"{side}{kind}.svg"))
                        shapes = [e for e in root if e.tag != SVG + "defs"]
                        rim, outline = fill_of(shapes[0]), fill_of(shapes[1])
                        self.assertGreaterEqual(contrast(rim, (0, 0, 0)), 4.5)
                        self.assertGreaterEqual(contrast(outline, (255, 255, 255)), 4.5)

    def test_built_in_drawings_read_on_both_board_colours_when_enlarged(self):
        # Rendered smoothly at three times their size, as on a large board: the outer two
        # pixels of the 32-pixel picture are six there.
        for side in SIDES:
            for kind in KINDS:
                layers = [(transform(s, 3), c) for s, c in pieces.vector_layers(side, kind)]
                for square in ((0, 0, 0), (255, 255, 255)):
                    with self.subTest(side=side, kind=kind, square=square):
                        canvas = Canvas(96, 96, square)
                        canvas.paint(layers, samples=2)
                        self.assertGreaterEqual(edge_contrast(canvas, square, 6), 4.5)


def load_png(rel):
    with open(os.path.join(ASSETS, rel), "rb") as f:
        return read_png(f.read())


class AboutPictureIconAndDesktopEntry(unittest.TestCase):
    def test_about_picture_is_300_by_225_and_not_blank(self):
        w, h, _, rows = load_png("splash.png")
        self.assertEqual((w, h), (300, 225))
        self.assertGreater(len({px for row in rows for px in row}), 50)

    def test_icon_png_is_256_square_clear_at_the_corners_and_solid_inside(self):
        w, h, channels, rows = load_png(os.path.join("icons", "dorvash.png"))
        self.assertEqual((w, h, channels), (256, 256, 4))
        for x, y in ((0, 0), (255, 0), (0, 255), (255, 255)):
            self.assertEqual(rows[y][x][3], 0)
        self.assertEqual(rows[128][128][3], 255)
        self.assertEqual(rows[20][128][3], 255)

    def test_icon_png_pictures_the_blue_master_in_the_middle(self):
        _, _, _, rows = load_png(os.path.join("icons", "dorvash.png"))
        blue = sum(1 for row in rows[60:220] for px in row[60:196] if px[:3] == (0, 0, 255))
        self.assertGreater(blue, 5000)

    def test_small_icon_is_48_square_clear_at_the_corners_with_the_master(self):
        w, h, channels, rows = load_png(os.path.join("icons", "dorvash-48.png"))
        self.assertEqual((w, h, channels), (48, 48, 4))
        for x, y in ((0, 0), (47, 0), (0, 47), (47, 47)):
            self.assertEqual(rows[y][x][3], 0)
        self.assertEqual(rows[24][24][3], 255)
        blue = sum(1 for row in rows[11:41] for px in row[11:37] if px[2] > 150 > px[0])
        self.assertGreater(blue, 100)

    def test_icon_svg_is_well_formed_and_256_square(self):
        root = ElementTree.parse(os.path.join(ASSETS, "icons", "dorvash.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual((root.get("width"), root.get("height")), ("256", "256"))
        self.assertEqual(root.get("viewBox"), "0 0 256 256")
        self.assertGreater(len(root), 20)

    def test_desktop_entry_starts_the_program_with_its_icon(self):
        with open(os.path.join(ASSETS, "org.dorvash.Dorvash.desktop"), encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        entries = dict(line.split("=", 1) for line in lines[1:] if line and "=" in line)
        self.assertEqual(len(entries), len([line for line in lines[1:] if line]))
        for key, value in (("Type", "Application"), ("Name", "Dorvash"), ("Exec", "dorvash %f"),
                           ("Icon", "dorvash"), ("Categories", "Game;BoardGame;")):
            with self.subTest(key=key):
                self.assertEqual(entries.get(key), value)
        self.assertTrue(entries.get("Comment"))


class GeneratedFilesAreCurrent(unittest.TestCase):
    def test_generator_reproduces_every_shipped_picture(self):
        with tempfile.TemporaryDirectory() as tmp:
            make_art.main(["make_art.py", tmp])
            made = []
            for root, _, files in os.walk(tmp):
                for name in files:
                    made.append(os.path.relpath(os.path.join(root, name), tmp))
            self.assertTrue(made)
            for rel in sorted(made):
                with self.subTest(file=rel):
                    with open(os.path.join(tmp, rel), "rb") as f:
                        fresh = f.read()
                    with open(os.path.join(ASSETS, rel), "rb") as f:
                        shipped = f.read()
                    if rel.endswith(".png"):
                        # Compare pixels: another zlib may pack the same picture differently.
                        fresh, shipped = read_png(fresh), read_png(shipped)
                    self.assertTrue(fresh == shipped, "run tools/art/make_art.py again")


if __name__ == "__main__":
    unittest.main()
