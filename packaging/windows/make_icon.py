#!/usr/bin/env python3
"""Draws the program's icon, packaging/windows/varnel.ico (run by hand
when the drawing changes; the build takes the file as it is):
    python3 packaging/windows/make_icon.py packaging/windows/varnel.ico
Three bars rising to the right, the last one gold with an arrow on top
(a character's stats growing level by level), on a rounded square of deep
blue.  Every size is drawn from the same shapes at four times its size
and averaged down, so that edges are smooth; images are 32-bit with
alpha, as Windows Vista and later read them."""
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
BLUE = (30, 58, 112)
LIGHT = (214, 228, 246)
GOLD = (240, 184, 48)


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def colour_at(x, y):
    """The colour (r, g, b) or None at a point of the unit square, y down."""
    if not inside_rounded(x, y, 0.02, 0.02, 0.98, 0.98, 0.2):
        return None
    bars = ((0.16, 0.62, LIGHT), (0.40, 0.46, LIGHT), (0.64, 0.32, GOLD))
    for left, top, colour in bars:
        if inside_rounded(x, y, left, top, left + 0.2, 0.86, 0.03):
            return colour
    if inside_triangle(x, y, (0.60, 0.28), (0.88, 0.28), (0.74, 0.10)):
        return GOLD
    return BLUE


def pixels(size):
    """Rows top down of (b, g, r, a), averaged over 4 x 4 samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    colour = colour_at((px + (sx + 0.5) / 4) / size, (py + (sy + 0.5) / 4) / size)
                    if colour:
                        for k in range(3):
                            total[k] += colour[k]
                        total[3] += 1
            covered = total[3]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (round(total[k] / covered) for k in range(3))
                row.append((b, g, r, round(255 * covered / 16)))
        rows.append(row)
    return rows


def bitmap(size):
    """The image as an icon holds it: a BITMAPINFOHEADER of twice the
    height, the colour rows bottom up, then the AND mask (all zero: the
    alpha decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes(channel for pixel in row for channel in pixel) for row in reversed(pixels(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + colours + bytes(mask_row * size)


def icon():
    images = [bitmap(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(icon())
