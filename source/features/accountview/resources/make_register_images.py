#!/usr/bin/env python3
"""Draws the register's small pictures as RGBA PNGs: the cleared-state
glyphs of a row (uncleared, cleared, reconciled) and the header's small
reconciled glyph, the paperclip of rows with an attachment, and the tick
boxes of the selection column. Standard library only; shapes are
antialiased by 4x4 supersampling. Run from anywhere: writes the files into
register/ beside this script."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngcanvas import Canvas, hex_colour, rounded_rect, without


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def ring(cx, cy, radius, width):
    inner = radius - width
    return lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def polyline(points, width):
    """A stroke through the points with round joins and ends."""
    half2 = (width / 2) ** 2
    pieces = list(zip(points, points[1:]))

    def inside(x, y):
        for (ax, ay), (bx, by) in pieces:
            length2 = (bx - ax) ** 2 + (by - ay) ** 2
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
            if (x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2 <= half2:
                return True
        return False
    return inside


def arc(cx, cy, radius, start, end, steps=10):
    """Points along a circle from angle start to end (degrees, y downwards)."""
    return [(cx + radius * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + radius * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def tick(scale, dx, dy):
    """A check mark in a 15-point box, scaled and moved."""
    return [(dx + 4.2 * scale, dy + 7.8 * scale), (dx + 6.4 * scale, dy + 10.2 * scale), (dx + 10.8 * scale, dy + 4.8 * scale)]


def state_glyph(size, fill, outline, with_tick, bar=False):
    """A disc, hollow for an uncleared line item; a white tick on a coloured
    one for a cleared or reconciled one (reconciled adds a bar under the tick)."""
    canvas = Canvas(size, size)
    c = size / 2.0
    radius = size / 2.0 - 0.75
    scale = size / 15.0
    if fill is None:
        canvas.fill(disc(c, c, radius), hex_colour("#ffffff", 200))
        canvas.fill(ring(c, c, radius, 1.2 * scale), outline)
        return canvas
    canvas.fill(disc(c, c + 0.4, radius), (0, 0, 0, 40))
    canvas.fill(disc(c, c, radius), fill)
    canvas.fill(ring(c, c, radius, 0.8), outline)
    if bar:
        canvas.fill(polyline(tick(scale, 0, -1.0 * scale), 1.7 * scale), hex_colour("#ffffff"))
        canvas.fill(polyline([(c - 3.2 * scale, c + 4.0 * scale), (c + 3.2 * scale, c + 4.0 * scale)], 1.3 * scale),
                    hex_colour("#ffffff"))
    else:
        canvas.fill(polyline(tick(scale, 0, 0), 1.8 * scale), hex_colour("#ffffff"))
    return canvas


def paperclip():
    """An upright paperclip: the wire runs down the middle, turns up on the
    inner right, over the top, down the left and up the outer right."""
    canvas = Canvas(12, 22)
    points = ([(5.6, 7.0), (5.6, 14.5)] + arc(6.85, 14.5, 1.25, 180, 0)
              + [(8.1, 14.5), (8.1, 4.6)] + arc(5.6, 4.6, 2.5, 0, -180)
              + [(3.1, 4.6), (3.1, 16.8)] + arc(6.55, 16.8, 3.45, 180, 0) + [(10.0, 16.8), (10.0, 8.5)])
    canvas.fill(polyline([(x + 0.3, y + 0.5) for x, y in points], 1.2), (0, 0, 0, 45))
    canvas.fill(polyline(points, 1.1), hex_colour("#66717d"))
    return canvas


def tick_box(checked):
    """A 14-point rounded box, empty or with a green tick."""
    canvas = Canvas(14, 14)
    box = rounded_rect(1.0, 1.0, 13.0, 13.0, 2.5)
    canvas.fill(rounded_rect(1.0, 1.6, 13.0, 13.6, 2.5), (0, 0, 0, 35))
    canvas.fill(box, hex_colour("#ffffff"))
    canvas.fill(without(box, rounded_rect(2.0, 2.0, 12.0, 12.0, 1.6)), hex_colour("#8e98a3"))
    if checked:
        canvas.fill(polyline([(3.8, 7.2), (6.0, 9.8), (10.6, 3.8)], 2.0), hex_colour("#2e9d4a"))
    return canvas


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "register")
    os.makedirs(folder, exist_ok=True)
    green, green_edge = hex_colour("#34a853"), hex_colour("#23803d")
    blue, blue_edge = hex_colour("#3a6fc4"), hex_colour("#2a5296")
    images = {
        "line_item_uncleared.png": state_glyph(15, None, hex_colour("#9aa3ad"), False),
        "line_item_cleared.png": state_glyph(15, green, green_edge, True),
        "line_item_reconciled.png": state_glyph(15, blue, blue_edge, True, bar=True),
        "line_item_reconciled_small.png": state_glyph(11, blue, blue_edge, True, bar=True),
        "paperclip.png": paperclip(),
        "green_check.png": tick_box(True),
        "unchecked.png": tick_box(False),
    }
    for name, canvas in images.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(canvas.png())


if __name__ == "__main__":
    main()
