#!/usr/bin/env python3
"""Draws GnuMICR.ttf, the check line's E-13B font: the ten digits and the
four symbols (transit on "a", amount on "b", on-us on "c", dash on "d"; the
capitals map to the same glyphs). Every glyph is a union of bars on the
E-13B grid: characters 7 modules wide and 9 high (a module is 0.013 inch),
set on a pitch of 0.125 inch. fsType 0 lets PDFs embed the font.

Run as: make_gnu_micr_font.py <output.ttf>"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

MODULE = 80                      # font units per grid module
UNITS_PER_EM = 1000
ADVANCE = round(0.125 / 0.013 * MODULE)   # the 0.125-inch pitch
LEFT = (ADVANCE - 7 * MODULE) // 2        # the glyph centred in its cell

# Bars as (x0, y0, x1, y1) in modules, y up from the baseline.
GLYPHS = {
    "zero": [(0, 1, 2, 8), (5, 1, 7, 8), (1, 0, 6, 1.5), (1, 7.5, 6, 9)],
    "one": [(3.5, 0, 5.5, 9), (1, 0, 6.5, 1.5), (1.5, 7, 3.5, 9)],
    "two": [(0.5, 7.5, 5, 9), (4, 4, 6, 9), (1, 3.5, 6, 5), (1, 0, 3, 5), (1, 0, 7, 1.5)],
    "three": [(0.5, 7.5, 5.5, 9), (3.5, 4.5, 5.5, 9), (2, 4, 6.5, 5.5), (4, 0, 7, 5.5), (0.5, 0, 7, 1.5)],
    "four": [(0, 3, 2, 9), (0, 3, 7, 4.5), (4, 0, 6.5, 6)],
    "five": [(1, 7.5, 6, 9), (1, 4, 3, 9), (1, 4, 6.5, 5.5), (4, 0, 7, 5.5), (0, 0, 7, 1.5)],
    "six": [(0, 0, 3, 9), (0, 7.5, 5, 9), (0, 4, 7, 5.5), (4.5, 0, 7, 5.5), (0, 0, 7, 1.5)],
    "seven": [(0, 7.5, 6, 9), (4, 4, 6, 9), (4, 0, 7, 4.5)],
    "eight": [(1, 4.5, 3, 9), (4, 4.5, 6, 9), (1, 7.5, 6, 9), (0, 4, 7, 5.5),
              (0, 0, 3, 5), (4, 0, 7, 5), (0, 0, 7, 1.5)],
    "nine": [(0, 7.5, 6, 9), (0, 4, 2, 9), (4, 4, 6, 9), (0, 4, 7, 5.5), (4, 0, 7, 5)],
    # transit: a tall bar and two squares beside it
    "transit": [(0, 1, 2, 8), (4, 5, 7, 8), (4, 1, 7, 4)],
    # amount: two squares beside a tall bar
    "amount": [(0, 6, 2.5, 8.5), (0, 0.5, 2.5, 3), (4.5, 0, 7, 9)],
    # on-us: two bars over a foot
    "onus": [(0, 3.5, 2, 9), (5, 3.5, 7, 9), (0, 0, 7, 2)],
    # dash: four short bars stepping down
    "dash": [(0, 5, 1.5, 8), (2, 3.5, 3.5, 6.5), (4, 2, 5.5, 5), (6, 0.5, 7, 3.5)],
}

CHARACTERS = {
    "zero": "0", "one": "1", "two": "2", "three": "3", "four": "4", "five": "5", "six": "6", "seven": "7",
    "eight": "8", "nine": "9", "transit": "aA", "amount": "bB", "onus": "cC", "dash": "dD",
}


def draw(bars):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in bars:
        # Clockwise, TrueType's direction for outer contours.
        points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        first, *rest = [(round(LEFT + x * MODULE), round(y * MODULE)) for x, y in points]
        pen.moveTo(first)
        for point in rest:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def build(path):
    order = [".notdef", "space"] + list(GLYPHS)
    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    cmap = {ord(" "): "space"}
    for name, characters in CHARACTERS.items():
        for c in characters:
            cmap[ord(c)] = name
    builder.setupCharacterMap(cmap)
    glyphs = {".notdef": draw([(0, 0, 7, 1), (0, 8, 7, 9), (0, 0, 1, 9), (6, 0, 7, 9)]), "space": TTGlyphPen(None).glyph()}
    for name, bars in GLYPHS.items():
        glyphs[name] = draw(bars)
    builder.setupGlyf(glyphs)
    metrics = {}
    glyf = builder.font["glyf"]
    for name in order:
        metrics[name] = (ADVANCE, getattr(glyf[name], "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=9 * MODULE + 80, descent=-200)
    builder.setupNameTable({"familyName": "GnuMICR", "styleName": "Regular", "uniqueFontIdentifier": "Mirvo: GnuMICR",
                            "fullName": "GnuMICR", "psName": "GnuMICR", "version": "Version 1.0"})
    builder.setupOS2(sTypoAscender=9 * MODULE + 80, sTypoDescender=-200, usWinAscent=9 * MODULE + 80, usWinDescent=200,
                     fsType=0, achVendID="MRVO")
    builder.setupPost()
    builder.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build(sys.argv[1])
