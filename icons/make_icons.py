#!/usr/bin/env python3
"""Draws the Morvane application icon and writes every file of the bundle's icon list.

The drawing mirrors the fallback page: its dark background, its spinner ring with one
bright quarter, and a stylised "M" in the page's text colour. Shapes are signed distance
functions in unit coordinates (origin at the centre, y down, the canvas spans -0.5..0.5);
each size is rendered on its own so small icons stay sharp, with supersampling near edges.

Uses the Python standard library only. Run from anywhere: python3 icons/make_icons.py
"""

import math
import struct
import zlib
from pathlib import Path

OUT_DIR = Path(__file__).resolve().parent

BACKGROUND = (0x1A, 0x15, 0x30)
ACCENT = (0x96, 0x78, 0xE6)
LIGHT = (0xB9, 0xA9, 0xE8)
# The spinner's track is the accent at 25% opacity over the background.
TRACK = tuple(round(0.25 * a + 0.75 * b) for a, b in zip(ACCENT, BACKGROUND))

TILE_HALF = 0.46
TILE_CORNER = 0.20
RING_RADIUS = 0.30
RING_WIDTH = 0.085
LETTER_WIDTH = 0.075
LETTER_POINTS = [(-0.115, 0.095), (-0.115, -0.085), (0.0, 0.035), (0.115, -0.085), (0.115, 0.095)]

SUPERSAMPLES = 8  # per axis, on pixels near an edge


def rounded_square_distance(x, y):
    qx = abs(x) - (TILE_HALF - TILE_CORNER)
    qy = abs(y) - (TILE_HALF - TILE_CORNER)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - TILE_CORNER


def ring_distance(x, y):
    return abs(math.hypot(x, y) - RING_RADIUS) - RING_WIDTH / 2


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def letter_distance(x, y):
    nearest = min(segment_distance(x, y, a, b) for a, b in zip(LETTER_POINTS, LETTER_POINTS[1:]))
    return nearest - LETTER_WIDTH / 2


def in_bright_quarter(x, y):
    # Like a CSS border-top: the top quarter between the two diagonals (y grows downward).
    return y < 0 and abs(x) <= -y


def sample(x, y):
    """Colour and coverage (r, g, b, a) of one point; a is 0 or 1."""
    if rounded_square_distance(x, y) > 0:
        return (0, 0, 0, 0)
    if letter_distance(x, y) <= 0:
        return (*LIGHT, 1)
    if ring_distance(x, y) <= 0:
        return (*(ACCENT if in_bright_quarter(x, y) else TRACK), 1)
    return (*BACKGROUND, 1)


def near_edge(x, y, pixel):
    margin = pixel  # a little more than half the pixel diagonal
    if abs(rounded_square_distance(x, y)) < margin or abs(letter_distance(x, y)) < margin:
        return True
    ring = ring_distance(x, y)
    if abs(ring) < margin:
        return True
    # The bright quarter's ends are diagonal edges inside the ring.
    return ring < 0 and abs(abs(x) + y) < margin * 1.5


def render(size):
    """Returns size*size RGBA pixels (rows top to bottom) as bytes."""
    pixel = 1.0 / size
    step = pixel / SUPERSAMPLES
    pixels = bytearray()
    for row in range(size):
        for column in range(size):
            cx = (column + 0.5) * pixel - 0.5
            cy = (row + 0.5) * pixel - 0.5
            if not near_edge(cx, cy, pixel):
                r, g, b, a = sample(cx, cy)
                pixels += bytes((r, g, b, 255 * a))
                continue
            # Average premultiplied colour over a grid of sub-pixel samples.
            sum_r = sum_g = sum_b = coverage = 0.0
            for sy in range(SUPERSAMPLES):
                y = row * pixel - 0.5 + (sy + 0.5) * step
                for sx in range(SUPERSAMPLES):
                    x = column * pixel - 0.5 + (sx + 0.5) * step
                    r, g, b, a = sample(x, y)
                    sum_r += r * a
                    sum_g += g * a
                    sum_b += b * a
                    coverage += a
            if coverage == 0:
                pixels += bytes(4)
                continue
            pixels += bytes((
                round(sum_r / coverage),
                round(sum_g / coverage),
                round(sum_b / coverage),
                round(255 * coverage / SUPERSAMPLES**2),
            ))
    return bytes(pixels)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(size, rgba):
    """8-bit RGBA, non-interlaced, no ancillary chunks (so the output is reproducible)."""
    stride = size * 4
    raw = b"".join(b"\x00" + rgba[row * stride:(row + 1) * stride] for row in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def encode_icns(entries):
    """entries: (four-character type, PNG bytes); every length is big-endian and includes its header."""
    body = b"".join(kind + struct.pack(">I", 8 + len(png)) + png for kind, png in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def encode_ico(entries):
    """entries: (size, PNG bytes); a width or height of 256 is stored as 0."""
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    images = b""
    for size, png in entries:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        images += png
    return directory + images


# Pixel sizes of the freedesktop icon theme set: the theme's sizes 16 to 512 and their doubles
# for the scale-2 directories ("16x16@2" holds the 32-pixel image, and so on).
THEME_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
THEME_PIXEL_SIZES = sorted(set(THEME_SIZES) | {2 * size for size in THEME_SIZES if size < 512})


def main():
    pngs = {}

    def png(size):
        if size not in pngs:
            pngs[size] = encode_png(size, render(size))
        return pngs[size]

    outputs = {
        "32x32.png": lambda: png(32),
        "128x128.png": lambda: png(128),
        "128x128@2x.png": lambda: png(256),
        "icon.icns": lambda: encode_icns([(b"ic07", png(128)), (b"ic08", png(256)), (b"ic09", png(512))]),
        "icon.ico": lambda: encode_ico([(size, png(size)) for size in (16, 32, 48, 256)]),
    }
    for size in THEME_PIXEL_SIZES:
        outputs[f"hicolor/{size}.png"] = lambda size=size: png(size)
    (OUT_DIR / "hicolor").mkdir(exist_ok=True)
    for name, make in outputs.items():
        (OUT_DIR / name).write_bytes(make())
        print(f"wrote icons/{name}")


if __name__ == "__main__":
    main()
