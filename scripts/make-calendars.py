#!/usr/bin/env python3
"""Draws the calendar styles installed with the program (resources/calendars/): for each,
a 24-bit Windows bitmap with rounded corners in the see-through colour magenta, and its
description. Standard library only."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "calendars")
W, H, R = 270, 96, 14
MAGENTA = (255, 0, 255)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def inside(x, y):
    cx = min(max(x, R), W - 1 - R)
    cy = min(max(y, R), H - 1 - R)
    return (x - cx) ** 2 + (y - cy) ** 2 <= R * R


def write_bmp(path, pixel):
    stride = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def style(name, top, bottom, border, divider, day, date, text, author):
    def pixel(x, y):
        if not inside(x, y):
            return MAGENTA
        if not inside(x - 1, y) or not inside(x + 1, y) or not inside(x, y - 1) or not inside(x, y + 1):
            return border
        if x in (80, 81) and 14 <= y <= H - 15:
            return divider
        return lerp(top, bottom, y / (H - 1))

    write_bmp(os.path.join(OUT, name + ".bmp"), pixel)
    colour = lambda c: c[0] | c[1] << 8 | c[2] << 16  # $00BBGGRR
    ini = f"""[General]
TransColor={colour(MAGENTA)}
AuthorDate={author}

[Day Item]
X=12
Y=14
Font=Tahoma
Size=36
Bold=1
Italic=0
Color={colour(day)}

[Date Item]
X=94
Y=20
Font=Tahoma
Size=10
Bold=1
Italic=0
Color={colour(date)}

[Text Item]
X=94
Y=52
Font=Tahoma
Size=9
Bold=0
Italic=1
Color={colour(text)}
"""
    with open(os.path.join(OUT, name + ".ini"), "w", newline="\r\n") as f:
        f.write(ini)


def main():
    os.makedirs(OUT, exist_ok=True)
    style("Slate", (52, 63, 79), (30, 37, 48), (96, 112, 134), (86, 100, 120),
          (255, 255, 255), (214, 226, 240), (170, 190, 214), "Tapestrel, 2026")
    style("Glass", (246, 250, 253), (214, 228, 240), (160, 186, 208), (176, 198, 218),
          (30, 92, 140), (40, 56, 72), (70, 96, 120), "Tapestrel, 2026")
    style("Paper", (250, 243, 226), (236, 222, 192), (182, 150, 104), (206, 182, 140),
          (168, 52, 36), (84, 60, 36), (120, 92, 60), "Tapestrel, 2026")


if __name__ == "__main__":
    main()
