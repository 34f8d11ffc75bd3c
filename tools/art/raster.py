# SPDX-License-Identifier: GPL-3.0-or-later
"""A small vector-to-raster kit for the Dorvash artwork.

Pictures are lists of (shape, colour) layers painted in order. The same layers render to a
pixel grid (point sampled for colour-keyed piece pictures, supersampled for the splash and
the icon) and, where wanted, to SVG, so that the icon's PNG and SVG come from one drawing.
Only the Python standard library is used, so the pictures can be made again anywhere.
"""

import math
import struct
import zlib

GREEN = (0, 255, 0)  # the one transparent colour of every piece picture


class Polygon:
    def __init__(self, points):
        self.points = [(float(x), float(y)) for x, y in points]

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def contains(self, x, y):
        # Even-odd rule; a point on the left or top edge counts as inside.
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y):
                cross = xi + (y - yi) * (xj - xi) / (yj - yi)
                if x < cross:
                    inside = not inside
            j = i
        return inside

    def svg(self, fill):
        pts = " ".join(f"{_num(x)},{_num(y)}" for x, y in self.points)
        return f'<polygon points="{pts}" fill="{fill}" stroke="none"/>'


class Ellipse:
    def __init__(self, cx, cy, rx, ry=None):
        self.cx, self.cy, self.rx = float(cx), float(cy), float(rx)
        self.ry = float(rx if ry is None else ry)

    def bbox(self):
        return self.cx - self.rx, self.cy - self.ry, self.cx + self.rx, self.cy + self.ry

    def contains(self, x, y):
        dx = (x - self.cx) / self.rx
        dy = (y - self.cy) / self.ry
        return dx * dx + dy * dy <= 1.0

    def svg(self, fill):
        if self.rx == self.ry:
            return (f'<circle cx="{_num(self.cx)}" cy="{_num(self.cy)}" r="{_num(self.rx)}" '
                    f'fill="{fill}" stroke="none"/>')
        return (f'<ellipse cx="{_num(self.cx)}" cy="{_num(self.cy)}" rx="{_num(self.rx)}" '
                f'ry="{_num(self.ry)}" fill="{fill}" stroke="none"/>')


class Stroke:
    """A line of a given width with round ends: the building block of lettering."""

    def __init__(self, x0, y0, x1, y1, width):
        self.a = (float(x0), float(y0))
        self.b = (float(x1), float(y1))
        self.r = width / 2.0

    def bbox(self):
        return (min(self.a[0], self.b[0]) - self.r, min(self.a[1], self.b[1]) - self.r,
                max(self.a[0], self.b[0]) + self.r, max(self.a[1], self.b[1]) + self.r)

    def contains(self, x, y):
        ax, ay = self.a
        bx, by = self.b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= self.r * self.r

    def svg(self, fill):
        return (f'<line x1="{_num(self.a[0])}" y1="{_num(self.a[1])}" x2="{_num(self.b[0])}" '
                f'y2="{_num(self.b[1])}" stroke="{fill}" stroke-width="{_num(2 * self.r)}" '
                f'stroke-linecap="round"/>')


def rect(x0, y0, x1, y1):
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def arc_points(cx, cy, rx, ry, start_deg, end_deg, steps=16):
    """Points along an elliptic arc, angles in degrees, 0 = right, 90 = down."""
    out = []
    for i in range(steps + 1):
        a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def arc_strokes(cx, cy, rx, ry, start_deg, end_deg, width, steps=12):
    pts = arc_points(cx, cy, rx, ry, start_deg, end_deg, steps)
    return [Stroke(*pts[i], *pts[i + 1], width) for i in range(len(pts) - 1)]


def transform(shape, scale=1.0, dx=0.0, dy=0.0):
    """A copy of a shape scaled about the origin, then moved."""
    if isinstance(shape, Polygon):
        return Polygon([(x * scale + dx, y * scale + dy) for x, y in shape.points])
    if isinstance(shape, Ellipse):
        return Ellipse(shape.cx * scale + dx, shape.cy * scale + dy, shape.rx * scale,
                       shape.ry * scale)
    if isinstance(shape, Stroke):
        return Stroke(shape.a[0] * scale + dx, shape.a[1] * scale + dy, shape.b[0] * scale + dx,
                      shape.b[1] * scale + dy, 2 * shape.r * scale)
    raise TypeError(shape)


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [[tuple(background)] * width for _ in range(height)]

    def get(self, x, y):
        return self.pixels[y][x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = tuple(colour)

    def paint(self, layers, samples=1):
        """Paints (shape, colour) layers in order.

        samples=1 samples each pixel at its centre, which gives hard edges (colour-keyed
        pictures must never blend into the key). samples=n averages n x n points per pixel.
        """
        for shape, colour in layers:
            x0, y0, x1, y1 = shape.bbox()
            px0, py0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
            px1, py1 = min(self.width - 1, int(math.ceil(x1))), min(self.height - 1,
                                                                     int(math.ceil(y1)))
            for py in range(py0, py1 + 1):
                row = self.pixels[py]
                for px in range(px0, px1 + 1):
                    if samples == 1:
                        if shape.contains(px + 0.5, py + 0.5):
                            row[px] = tuple(colour)
                        continue
                    hits = 0
                    for sy in range(samples):
                        for sx in range(samples):
                            if shape.contains(px + (sx + 0.5) / samples,
                                              py + (sy + 0.5) / samples):
                                hits += 1
                    if hits:
                        row[px] = mix(row[px], colour, hits / (samples * samples))

    def outline(self, inside, colour, background):
        """Repaints the pixels of a figure that touch the background with an outline colour.

        inside(colour) tells figure pixels from background pixels; the edge of the canvas
        counts as background too.
        """
        edge = []
        for y in range(self.height):
            for x in range(self.width):
                if not inside(self.pixels[y][x]):
                    continue
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if not (0 <= nx < self.width and 0 <= ny < self.height):
                        edge.append((x, y))
                        break
                    if self.pixels[ny][nx] == tuple(background):
                        edge.append((x, y))
                        break
        for x, y in edge:
            self.pixels[y][x] = tuple(colour)

    def scaled(self, factor):
        """A copy enlarged by a whole factor, pixel for pixel (for previews and the help)."""
        out = Canvas(self.width * factor, self.height * factor, (0, 0, 0))
        for y in range(out.height):
            src = self.pixels[y // factor]
            out.pixels[y] = [src[x // factor] for x in range(out.width)]
        return out


def mix(a, b, t):
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3))


def _num(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return text if text != "-0" else "0"


def hex_colour(colour):
    return "#%02x%02x%02x" % tuple(colour)


def bmp_bytes(canvas):
    """A 24-bit uncompressed Windows bitmap, rows bottom-up and padded to 4 bytes."""
    row_size = (canvas.width * 3 + 3) // 4 * 4
    pad = b"\0" * (row_size - canvas.width * 3)
    data = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        for r, g, b in canvas.pixels[y]:
            data += bytes((b, g, r))
        data += pad
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(data), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0,
                              len(data), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(data)


def png_bytes(canvas, transparent=None, alpha=None):
    """A PNG: RGB; or RGBA, with every pixel of the colour `transparent` fully clear, or with
    the opacity of each pixel taken from the grey level of the canvas `alpha`."""
    channels = 4 if transparent is not None or alpha is not None else 3
    raw = bytearray()
    for y, row in enumerate(canvas.pixels):
        raw.append(0)
        for x, px in enumerate(row):
            raw += bytes(px)
            if alpha is not None:
                raw.append(alpha.pixels[y][x][0])
            elif transparent is not None:
                raw.append(0 if tuple(px) == tuple(transparent) else 255)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    colour_type = 6 if channels == 4 else 2
    ihdr = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg_text(width, height, layers, view=None):
    vw, vh = view if view else (width, height)
    body = "\n  ".join(shape.svg(hex_colour(colour)) for shape, colour in layers)
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {vw} {vh}">\n  {body}\n</svg>\n')


def read_bmp(data):
    """Reads back a 24-bit uncompressed bitmap as (width, height, rows of RGB tuples)."""
    magic, _size, _r1, _r2, offset = struct.unpack_from("<2sIHHI", data, 0)
    if magic != b"BM":
        raise ValueError("not a bitmap")
    (hsize, width, height, planes, bits, compression) = struct.unpack_from("<IiiHHI", data, 14)
    if hsize < 40 or planes != 1 or bits != 24 or compression != 0:
        raise ValueError("not a 24-bit uncompressed bitmap")
    bottom_up = height > 0
    height = abs(height)
    row_size = (width * 3 + 3) // 4 * 4
    if offset + row_size * height > len(data):
        raise ValueError("bitmap data cut short")
    rows = []
    for y in range(height):
        start = offset + row_size * y
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    if bottom_up:
        rows.reverse()
    return width, height, rows


def read_png(data):
    """Reads back an 8-bit RGB or RGBA PNG (not interlaced) as (width, height, channels,
    rows of pixel tuples)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA PNGs without interlacing")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        prev = line
    return width, height, channels, rows
