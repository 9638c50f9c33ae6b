#!/usr/bin/env python3
"""Draws the Kestrune icon with nothing but the standard library.

A rounded square in kestrel rust with a white play triangle over a downward
arrow, drawn on a 500 x 500 grid and scaled to the size asked for.
Run from the repository root:
    python3 scripts/make_icon.py                      # resources/icon.png, 500 x 500
    python3 scripts/make_icon.py OUT.png SIZE         # another size
    python3 scripts/make_icon.py OUT.ico 256          # Windows icon holding a PNG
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


def pixel(px, py, scale=1.0):
    bg = mark = 0
    for sy in range(SUB):
        for sx in range(SUB):
            x = (px + (sx + 0.5) / SUB) * scale
            y = (py + (sy + 0.5) / SUB) * scale
            if inside_rounded_square(x, y):
                bg += 1
                if inside_mark(x, y):
                    mark += 1
    total = SUB * SUB
    if bg == 0:
        return (0, 0, 0, 0)
    # Vertical gradient from a light rust to a dark one.
    t = py * scale / SIZE
    base = (int(214 - 60 * t), int(110 - 40 * t), int(52 - 20 * t))
    share = mark / bg
    rgb = tuple(int(round(c * (1 - share) + 255 * share)) for c in base)
    return rgb + (int(round(255 * bg / total)),)


def png(rows, size):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(png_bytes, size):
    # One image entry holding PNG data, which Windows reads since Vista;
    # a width or height of 0 in the entry stands for 256.
    dim = 0 if size >= 256 else size
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(png_bytes), 6 + 16)
    return header + entry + png_bytes


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/icon.png"
    size = int(sys.argv[2]) if len(sys.argv) > 2 else SIZE
    scale = SIZE / size
    rows = [[pixel(x, y, scale) for x in range(size)] for y in range(size)]
    data = png(rows, size)
    if out.endswith(".ico"):
        data = ico(data, size)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
