#!/usr/bin/python3
"""Writes the tiny fixture fonts of the text tests into tests/data/ (python3-fonttools)."""

import os
import struct
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import otTables  # noqa: F401  (registers the COLR/CPAL builders)
from fontTools.colorLib.builder import buildCOLR, buildCPAL

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def font(family, style, weight=400, italic=False, extra_glyphs=(), names=True):
    glyphs = [".notdef", "A"] + list(extra_glyphs)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(glyphs)
    fb.setupCharacterMap({0x41: "A"})
    fb.setupGlyf({g: box(50, 0, 450 + 10 * i, 700) for i, g in enumerate(glyphs)})
    fb.setupHorizontalMetrics({g: (500 + 10 * i, 50) for i, g in enumerate(glyphs)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    name = {"familyName": family}
    if style is not None:
        name["styleName"] = style
    fb.setupNameTable(name)
    sel = (1 if italic else 0) | (0x20 if weight >= 700 else 0) | (0x40 if not italic and weight < 700 else 0)
    fb.setupOS2(usWeightClass=weight, fsSelection=sel, sTypoAscender=800, sTypoDescender=-200,
                usWinAscent=800, usWinDescent=200, sxHeight=500, sCapHeight=700)
    fb.setupPost()
    return fb


def save(fb, name):
    # Fixed stamps (2024-01-01), so the fixtures are the same bytes on every run.
    fb.font["head"].created = fb.font["head"].modified = 3786825600
    fb.font.recalcTimestamp = False
    fb.save(os.path.join(HERE, name))


def png(width, height, rgba):
    """A PNG of one colour, 8-bit RGBA."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgba) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def bitmap_font():
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables.sbixGlyph import Glyph
    from fontTools.ttLib.tables.sbixStrike import Strike

    fb = font("Fixture Bitmap", "Regular")
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    for ppem in (20, 32, 64, 160):
        strike = Strike(ppem=ppem, resolution=72)
        strike.glyphs["A"] = Glyph(glyphName="A", graphicType="png ", originOffsetX=2, originOffsetY=-4,
                                   imageData=png(ppem, ppem, (255, 0, 0, 128)))
        sbix.strikes[ppem] = strike
    fb.font["sbix"] = sbix
    return fb


def cbdt_font():
    """One CBLC/CBDT strike of 109 pixels per em holding a 136 x 128 picture of glyph 1 (A)."""
    from fontTools.ttLib.tables.DefaultTable import DefaultTable

    picture = png(136, 128, (0, 255, 0, 255))
    glyph = struct.pack(">BBbbB", 128, 136, 1, 100, 136) + struct.pack(">I", len(picture)) + picture
    size = struct.pack(">IIII", 56, 16, 1, 0) + bytes(24) + struct.pack(">HHBBBB", 1, 1, 109, 109, 32, 1)
    index = struct.pack(">HHI", 1, 1, 8) + struct.pack(">HHIII", 1, 17, 4, 0, len(glyph))
    cblc = DefaultTable("CBLC")
    cblc.data = struct.pack(">HHI", 3, 0, 1) + size + index
    cbdt = DefaultTable("CBDT")
    cbdt.data = struct.pack(">HH", 3, 0) + glyph
    fb = font("Fixture Strike", "Regular")
    fb.font["CBLC"] = cblc
    fb.font["CBDT"] = cbdt
    return fb


def main():
    os.makedirs(HERE, exist_ok=True)
    # Three layers, the last in the foreground colour; palette 0 holds red and half-transparent blue.
    fb = font("Fixture Colour", "Regular", extra_glyphs=("l1", "l2", "l3"))
    fb.font["COLR"] = buildCOLR({"A": [("l1", 0), ("l2", 1), ("l3", 0xFFFF)]})
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 0.5)]])
    save(fb, "colour.ttf")
    for style, weight, italic in (("Regular", 400, False), ("Bold", 700, False), ("Italic", 400, True),
                                  ("Bold Italic", 700, True)):
        save(font("Fixture Sans", style, weight, italic), "FixtureSans-" + style.replace(" ", "") + ".ttf")
    save(font(".Hidden Face", "Regular"), "hidden.ttf")
    save(bitmap_font(), "bitmap.ttf")
    save(cbdt_font(), "strike.ttf")
    save(font("Fixture Plain", None), "nostyle.ttf")
    # A collection that declares 100 faces, every offset pointing at one small font.
    single = os.path.join(HERE, "FixtureSans-Regular.ttf")
    with open(single, "rb") as f:
        body = f.read()
    count = 100
    start = 12 + 4 * count
    with open(os.path.join(HERE, "hundred.ttc"), "wb") as f:
        f.write(b"ttcf" + struct.pack(">HHI", 1, 0, count))
        f.write(struct.pack(">" + "I" * count, *([start] * count)))
        # Table offsets in the embedded font are from the start of the file: shift them.
        num = struct.unpack(">H", body[4:6])[0]
        head = bytearray(body[:12 + 16 * num])
        for i in range(num):
            at = 12 + 16 * i + 8
            off = struct.unpack(">I", head[at:at + 4])[0]
            head[at:at + 4] = struct.pack(">I", off + start)
        f.write(bytes(head) + body[12 + 16 * num:])


if __name__ == "__main__":
    main()
