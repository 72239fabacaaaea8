#!/usr/bin/env python3
"""Draws the editor's icon from its one drawing: data/icons/pelto-icon.png (256 x 256, 8-bit RGBA), the
other sizes the install puts in the icon theme, and the scalable SVG.

A green rounded square with a white pen nib, anti-aliased by 4 x 4 samples per pixel. The output is the
same bytes on every run (zlib level 9, no time stamp), so the file can be checked against this script.
Usage: scripts/make-window-icon.py [OUT.png [SIZE]]
       scripts/make-window-icon.py --svg OUT.svg
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4
GREEN = (0x00, 0x87, 0x5F)
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_square(x, y, inset=12.0, radius=52.0):
    lo, hi = inset, SIZE - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# The nib: a pointed shield, tip at the bottom, with a slit and a hole cut out.
NIB = [(128, 206), (70, 120), (96, 62), (160, 62), (186, 120)]
SLIT = [(125, 200), (125, 128), (131, 128), (131, 200)]


def in_nib(x, y):
    if not in_polygon(x, y, NIB):
        return False
    if in_polygon(x, y, SLIT):
        return False
    return (x - 128) ** 2 + (y - 118) ** 2 > 11 ** 2


def pixel(px, py, size=SIZE):
    green = white = 0
    scale = SIZE / size
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) * scale
            y = (py + (sy + 0.5) / SAMPLES) * scale
            if in_rounded_square(x, y):
                if in_nib(x, y):
                    white += 1
                else:
                    green += 1
    n = SAMPLES * SAMPLES
    cover = green + white
    if cover == 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((g * green + w * white) / cover) for g, w in zip(GREEN, WHITE))
    return rgb + (round(255 * cover / n),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def svg():
    """The same drawing as shapes: the square, the nib less its slit, the hole in the square's green."""
    def poly(pts):
        return "M" + " L".join(f"{x} {y}" for x, y in pts) + " Z"

    lo, hi, r = 12, SIZE - 12, 52
    green = f"#{GREEN[0]:02X}{GREEN[1]:02X}{GREEN[2]:02X}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">\n'
            f'  <rect x="{lo}" y="{lo}" width="{hi - lo}" height="{hi - lo}" rx="{r}" fill="{green}"/>\n'
            f'  <path fill="#FFFFFF" fill-rule="evenodd" d="{poly(NIB)} {poly(SLIT)}"/>\n'
            f'  <circle cx="128" cy="118" r="11" fill="{green}"/>\n'
            '</svg>\n')


def write(out, data):
    # Beside the target, then into place, so that a build never sees half a file.
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--svg":
        write(sys.argv[2], svg().encode())
        return
    out = sys.argv[1] if len(sys.argv) > 1 else "data/icons/pelto-icon.png"
    size = int(sys.argv[2]) if len(sys.argv) > 2 else SIZE
    if not 16 <= size <= 1024:
        raise SystemExit("SIZE: 16 to 1024")
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.extend(pixel(x, y, size))
        rows.append(row)
    write(out, png(size, size, rows))


if __name__ == "__main__":
    main()
