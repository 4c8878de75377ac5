#!/usr/bin/env python3
"""Checks an installed hicolor icon set: every theme size from 16 to 512 and the scale-2
directories below 512 hold the app's icon as a square PNG of the directory's pixel size.
Usage: check_icons.py HICOLOR_DIR APP_ID"""

import struct
import sys
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def main():
    hicolor, app_id = Path(sys.argv[1]), sys.argv[2]
    expected = {f"{size}x{size}": size for size in SIZES}
    expected |= {f"{size}x{size}@2": 2 * size for size in SIZES if size < 512}
    problems = []
    for directory, pixels in expected.items():
        icon = hicolor / directory / "apps" / f"{app_id}.png"
        try:
            width, height = png_size(icon)
        except (OSError, ValueError) as error:
            problems.append(f"{icon}: {error}")
            continue
        if (width, height) != (pixels, pixels):
            problems.append(f"{icon}: {width}x{height}, expected {pixels}x{pixels}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
