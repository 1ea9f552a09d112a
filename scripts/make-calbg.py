#!/usr/bin/env python3
"""Draws the picture the Settings dialog previews calendars on (resources/calbg.bmp): a
strip of an evening landscape, 405 x 101 pixels, 24 bits. Standard library only."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "calbg.bmp")
W, H = 405, 101


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def colour(x, y):
    u, v = x / W, y / H
    sky = mix((28, 52, 110), (236, 150, 96), v ** 1.6)
    # A low sun on the right, with a soft glow.
    d = math.hypot((u - 0.8) * W / H, v - 0.72)
    sky = mix(sky, (255, 214, 140), max(0.0, 1 - d / 0.55) ** 2 * 0.8)
    if d < 0.09:
        sky = (255, 230, 170)
    far = 0.70 + 0.08 * math.sin(u * 9.0 + 1.2) + 0.03 * math.sin(u * 23.0)
    near = 0.84 + 0.06 * math.sin(u * 5.0 + 2.4) + 0.02 * math.sin(u * 31.0 + 0.5)
    if v > near:
        return (34, 40, 58)
    if v > far:
        return (70, 72, 104)
    return sky


def main():
    ss = 3
    rows = []
    for py in range(H):
        row = bytearray()
        for px in range(W):
            acc = [0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    c = colour(px + (sx + 0.5) / ss, py + (sy + 0.5) / ss)
                    for i in range(3):
                        acc[i] += c[i]
            r, g, b = (int(a / (ss * ss) + 0.5) for a in acc)
            row += bytes((b, g, r))
        row += b"\0" * ((4 - len(row) % 4) % 4)
        rows.append(bytes(row))
    pixels = b"".join(reversed(rows))  # bottom-up
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(OUT, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
