#!/usr/bin/env python3
"""Draws the installer's pictures and icon, so the artwork is reproducible from this script.

make_artwork.py OUTDIR writes idle.bmp (resource 101), installing.bmp (resource 104) and
installer.ico (resource 102).

idle.bmp: the full 500x310 window in red with the brand mark; the company code and the button
are drawn over it at run time. installing.bmp: the same red with a smaller mark in rows 0-215,
where the white please-wait line goes, and a white band in rows 216-307 under the status line
and the progress bar.
"""
import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 500, 310
RED = (196, 32, 28)
DARK_RED = (150, 18, 14)
LIGHT = (244, 214, 200)
WHITE = (255, 255, 255)
FRAME = (70, 70, 70)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def gradient(pixels, top, bottom):
    """Vertical red gradient: lighter at the top, darker towards the bottom."""
    for y in range(top, bottom):
        t = (y - top) / max(1, bottom - top - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(RED, DARK_RED))
        pixels[y] = [colour] * len(pixels[y])


def ring(pixels, cx, cy, radius, thickness, colour):
    for y in range(max(0, cy - radius - 1), min(len(pixels), cy + radius + 2)):
        for x in range(max(0, cx - radius - 1), min(len(pixels[0]), cx + radius + 2)):
            d = math.hypot(x - cx, y - cy)
            if radius - thickness <= d <= radius:
                pixels[y][x] = colour


def bar(pixels, x0, y0, x1, y1, thickness, colour):
    """A thick straight stroke from (x0, y0) to (x1, y1)."""
    length = math.hypot(x1 - x0, y1 - y0)
    for y in range(min(y0, y1) - thickness, max(y0, y1) + thickness + 1):
        for x in range(min(x0, x1) - thickness, max(x0, x1) + thickness + 1):
            if not (0 <= y < len(pixels) and 0 <= x < len(pixels[0])):
                continue
            t = max(0.0, min(1.0, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (length * length)))
            px, py = x0 + t * (x1 - x0), y0 + t * (y1 - y0)
            if math.hypot(x - px, y - py) <= thickness / 2:
                pixels[y][x] = colour


def brand_mark(pixels, cx, cy, radius, colour):
    """A ring around an "N" drawn with three strokes."""
    ring(pixels, cx, cy, radius, max(2, radius // 8), colour)
    r = int(radius * 0.45)
    stroke = max(2, radius // 7)
    bar(pixels, cx - r, cy + r, cx - r, cy - r, stroke, colour)
    bar(pixels, cx - r, cy - r, cx + r, cy + r, stroke, colour)
    bar(pixels, cx + r, cy + r, cx + r, cy - r, stroke, colour)


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):  # bottom-up rows
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        body += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    path.write_bytes(header + info + bytes(body))


def icon_image(size):
    pixels = canvas(size, size, RED)
    brand_mark(pixels, size // 2, size // 2, size // 2 - 1, WHITE)
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b in row:
            xor += bytes((b, g, r, 255))
    mask_row = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_row * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + mask


def write_ico(path, sizes):
    images = [icon_image(s) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    path.write_bytes(bytes(out))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    idle = canvas(WIDTH, HEIGHT, RED)
    gradient(idle, 0, HEIGHT)
    brand_mark(idle, 250, 75, 42, LIGHT)
    write_bmp(out / "idle.bmp", idle)

    installing = canvas(WIDTH, HEIGHT, WHITE)
    gradient(installing, 0, 216)
    brand_mark(installing, 96, 110, 40, LIGHT)
    for y in (308, 309):
        installing[y] = [FRAME] * WIDTH
    write_bmp(out / "installing.bmp", installing)

    write_ico(out / "installer.ico", [16, 32, 48])


if __name__ == "__main__":
    main()
