#!/usr/bin/env python3
"""Draws the program's small pictures (resources/imglist18.bmp, imglist27.bmp and
imglist36.bmp: 18, 27 and 36 pixels for 100 %, 150 % and 200 % display scaling), each a
strip of eleven square pictures, 32 bits with alpha:
 0-3 the picture types (bitmap, GIF, JPEG, PNG), 4 the first category, 5 all backgrounds,
 6 the found list, 7 any other category, 8 and 9 the ascending and descending sort marks,
 10 a reminder. Standard library only."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
COUNT = 11


def in_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def photo(x, y, frame, ox=0.0, oy=0.0):
    """A small framed landscape in the unit square, shifted by (ox, oy)."""
    x -= ox
    y -= oy
    if not in_round_rect(x, y, 0.08, 0.16, 0.92, 0.84, 0.08):
        return None
    if not in_round_rect(x, y, 0.16, 0.24, 0.84, 0.76, 0.02):
        return frame
    if (x - 0.62) ** 2 + (y - 0.40) ** 2 < 0.07 ** 2:
        return (255, 205, 70)
    if y > 0.62 + 0.06 * math.sin(x * 9):
        return (52, 130, 66)
    return (120, 180, 235)


def folder(x, y, body, star=False):
    if in_round_rect(x, y, 0.08, 0.18, 0.46, 0.40, 0.05):
        return tuple(int(c * 0.85) for c in body)
    if in_round_rect(x, y, 0.08, 0.28, 0.92, 0.84, 0.06):
        if star:
            a = math.atan2(y - 0.57, x - 0.5)
            r = math.hypot(x - 0.5, y - 0.57)
            k = 0.5 + 0.5 * math.cos(5 * (a + math.pi / 2))
            if r < 0.09 + 0.10 * k:
                return (255, 255, 255)
        return body
    return None


def shade(i, x, y):
    if i < 4:
        return photo(x, y, [(40, 90, 190), (40, 150, 70), (220, 120, 30), (140, 70, 180)][i])
    if i == 4:
        return folder(x, y, (225, 170, 40), star=True)
    if i == 5:
        return photo(x, y, (70, 80, 110), -0.06, 0.09) or photo(x, y, (150, 155, 175), 0.06, -0.09)
    if i == 6:
        d = math.hypot(x - 0.42, y - 0.42)
        if 0.18 < d < 0.28:
            return (70, 80, 100)
        if d <= 0.18:
            return (200, 225, 250)
        t = (x - 0.42 + y - 0.42) / math.sqrt(2)
        n = abs(x - y) / math.sqrt(2)
        if 0.26 < t < 0.58 and n < 0.07:
            return (70, 80, 100)
        return None
    if i == 7:
        return folder(x, y, (235, 190, 70))
    if i in (8, 9):
        yy = y if i == 8 else 1 - y
        if 0.3 <= yy <= 0.7 and abs(x - 0.5) <= (yy - 0.3) * 0.75:
            return (110, 110, 120)
        return None
    # A bell.
    if (x - 0.5) ** 2 + (y - 0.82) ** 2 < 0.08 ** 2:
        return (190, 140, 20)
    half = 0.12 + 0.26 * ((y - 0.18) / 0.56) ** 0.7 if 0.18 <= y <= 0.74 else -1
    if y <= 0.74 and y >= 0.18 and abs(x - 0.5) <= half:
        return (245, 190, 40)
    if 0.72 <= y <= 0.78 and abs(x - 0.5) <= 0.42:
        return (220, 160, 30)
    if (x - 0.5) ** 2 + (y - 0.14) ** 2 < 0.05 ** 2:
        return (220, 160, 30)
    return None


def render(size, ss=6):
    rows = [[None] * (size * COUNT) for _ in range(size)]
    for i in range(COUNT):
        for py in range(size):
            for px in range(size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(ss):
                    for sx in range(ss):
                        c = shade(i, (px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size)
                        if c:
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                            acc[3] += 1
                n = ss * ss
                if acc[3]:
                    rows[py][i * size + px] = tuple(int(acc[k] / acc[3] + 0.5) for k in range(3)) + (
                        int(acc[3] / n * 255 + 0.5),)
                else:
                    rows[py][i * size + px] = (0, 0, 0, 0)
    return rows


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            # Straight alpha: the image list premultiplies what it is given.
            data += bytes((b, g, r, a))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bytes(data))


def main():
    for size in (18, 27, 36):
        write_bmp(os.path.join(HERE, "..", "resources", "imglist%d.bmp" % size), render(size))


if __name__ == "__main__":
    main()
