#!/usr/bin/env python3
"""Draws the Kestrune icon (500 x 500 RGBA PNG) with nothing but the standard library.

A rounded square in kestrel rust with a white play triangle over a downward
arrow. Run it from the repository root: python3 scripts/make_icon.py
"""
import struct
import sys
import zlib

SIZE = 500
SUB = 3  # samples per axis for anti-aliasing


def inside_rounded_square(x, y):
    margin, radius = 20, 90
    lo, hi = margin, SIZE - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y, a, b, c):
    def side(p, q, r):
        return (r[0] - q[0]) * (p[1] - q[1]) - (r[1] - q[1]) * (p[0] - q[0])
    d1, d2, d3 = side((x, y), a, b), side((x, y), b, c), side((x, y), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def inside_mark(x, y):
    # Play triangle.
    if inside_triangle(x, y, (185, 110), (185, 290), (335, 200)):
        return True
    # Arrow: shaft and head, under the triangle.
    if 232 <= x <= 268 and 300 <= y <= 360:
        return True
    if inside_triangle(x, y, (180, 350), (320, 350), (250, 420)):
        return True
    return False


def pixel(px, py):
    bg = mark = 0
    for sy in range(SUB):
        for sx in range(SUB):
            x = px + (sx + 0.5) / SUB
            y = py + (sy + 0.5) / SUB
            if inside_rounded_square(x, y):
                bg += 1
                if inside_mark(x, y):
                    mark += 1
    total = SUB * SUB
    if bg == 0:
        return (0, 0, 0, 0)
    # Vertical gradient from a light rust to a dark one.
    t = py / SIZE
    base = (int(214 - 60 * t), int(110 - 40 * t), int(52 - 20 * t))
    share = mark / bg
    rgb = tuple(int(round(c * (1 - share) + 255 * share)) for c in base)
    return rgb + (int(round(255 * bg / total)),)


def png(rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/icon.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(rows))


if __name__ == "__main__":
    main()
