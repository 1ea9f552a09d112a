#!/usr/bin/env python3
"""Draws the application icon (resources/tapestrel.ico): a framed landscape with a sun,
at 16, 24, 32, 48 and 256 pixels. Standard library only."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "tapestrel.ico")


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def shade(x, y):
    """Colour (r, g, b, a) of the picture at a point of the unit square, or None outside."""
    # Rounded frame.
    r = 0.16
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    inner = 0.09
    if x < inner or x > 1 - inner or y < inner or y > 1 - inner:
        return (250, 246, 236, 255)  # mat
    # Sky.
    sky = mix((38, 92, 178), (148, 200, 240), (y - inner) / 0.6)
    col = sky
    # Sun.
    if (x - 0.68) ** 2 + (y - 0.33) ** 2 < 0.115 ** 2:
        col = (255, 200, 60)
    # Hills.
    import math
    back = 0.62 + 0.07 * math.sin(x * 5.5 + 0.8)
    front = 0.72 + 0.06 * math.sin(x * 4.0 + 2.6)
    if y > back:
        col = (60, 140, 70)
    if y > front:
        col = (34, 104, 52)
    return (int(col[0]), int(col[1]), int(col[2]), 255)


def render(size, ss=4):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    c = shade((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = ss * ss
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((int(rgb[0] + 0.5), int(rgb[1] + 0.5), int(rgb[2] + 0.5), int(alpha * 255 + 0.5)))
        rows.append(row)
    return rows


def bmp_entry(size, pixels):
    """A 32-bit DIB as stored in an icon: header with double height, bottom-up, then an AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    data = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(data) + bytes(mask)


def png_entry(size, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    sizes = [16, 24, 32, 48, 256]
    images = []
    for s in sizes:
        px = render(s, 4 if s <= 48 else 2)
        images.append(png_entry(s, px) if s == 256 else bmp_entry(s, px))
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out += b"".join(images)
    with open(OUT, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
