#!/usr/bin/env python3
"""Draws the register's default transaction pictures as 46x46 RGBA PNGs:
a receipt for ordinary transactions and a rising chart for security trades.
Standard library only; shapes are antialiased by 4x4 supersampling.
Run from anywhere: writes images/Default_Transaction.png and
images/Default_Security_Tran.png beside this script."""
import math
import os
import sys

SIZE = 46

# The canvas the register's other pictures are drawn with.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
from pngcanvas import Canvas, hex_colour, rounded_rect, without  # noqa: E402


def segment(ax, ay, bx, by, width):
    """A stroke with round ends."""
    length2 = (bx - ax) ** 2 + (by - ay) ** 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
        return (x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2 <= (width / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        crossing = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossing = not crossing
        return crossing
    return inside


def either(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def shadow_of(shape, dx=0.0, dy=1.0):
    return lambda x, y: shape(x - dx, y - dy)


def receipt():
    """A till receipt with a torn lower edge, a few lines of text and a total."""
    canvas = Canvas(SIZE, SIZE)
    left, right, top, bottom = 10.0, 36.0, 5.0, 38.0
    teeth = [(left, bottom)]
    count = 5
    for i in range(count):
        x = left + (right - left) * (i + 0.5) / count
        teeth.append((x, bottom + 3.0))
        teeth.append((left + (right - left) * (i + 1) / count, bottom))
    # Down the right side, back along the torn edge, up the left side.
    body = polygon([(left, top + 2), (right, top + 2)] + teeth[::-1])
    paper = either(body, rounded_rect(left, top, right, top + 6, 2.0))
    canvas.fill(shadow_of(paper, 0.0, 1.2), (0, 0, 0, 46))
    canvas.fill(paper, hex_colour("#fbfaf5"))
    outline = without(paper, lambda x, y: paper(x - 0.9, y) and paper(x + 0.9, y) and paper(x, y - 0.9) and paper(x, y + 0.9))
    canvas.fill(outline, hex_colour("#a5adb5"))
    for y, end in ((12.0, 31.0), (17.0, 27.0), (22.0, 30.0)):
        canvas.fill(segment(14.5, y, end, y, 1.8), hex_colour("#c3c9cf"))
    canvas.fill(segment(14.5, 29.5, 31.5, 29.5, 0.9), hex_colour("#a5adb5"))
    canvas.fill(segment(22.0, 34.0, 31.5, 34.0, 2.6), hex_colour("#2f7a4f"))
    return canvas


def rising_chart():
    """Three bars on a tile with a trend line that ends in an arrow."""
    canvas = Canvas(SIZE, SIZE)
    tile = rounded_rect(5.0, 6.0, 41.0, 40.0, 5.0)
    canvas.fill(shadow_of(tile, 0.0, 1.2), (0, 0, 0, 46))
    canvas.fill(tile, hex_colour("#f3f7fb"))
    canvas.fill(without(tile, rounded_rect(6.0, 7.0, 40.0, 39.0, 4.2)), hex_colour("#9eb2c6"))
    canvas.fill(segment(10.0, 34.5, 36.0, 34.5, 1.0), hex_colour("#9eb2c6"))
    for x, height in ((12.0, 8.0), (20.0, 13.0), (28.0, 18.0)):
        canvas.fill(rounded_rect(x, 34.0 - height, x + 6.0, 34.0, 1.2), hex_colour("#7cc08f"))
    trend = [(10.5, 27.0), (18.0, 22.5), (24.0, 24.5), (33.0, 14.5)]
    for (ax, ay), (bx, by) in zip(trend, trend[1:]):
        canvas.fill(segment(ax, ay, bx, by, 2.4), hex_colour("#2a62a8"))
    # The arrow head along the last stroke.
    (ax, ay), (bx, by) = trend[-2], trend[-1]
    angle = math.atan2(by - ay, bx - ax)
    tip = (bx + 3.0 * math.cos(angle), by + 3.0 * math.sin(angle))
    wing = 4.2
    head = [tip,
            (bx + wing * math.cos(angle + 2.2), by + wing * math.sin(angle + 2.2)),
            (bx + wing * math.cos(angle - 2.2), by + wing * math.sin(angle - 2.2))]
    canvas.fill(polygon(head), hex_colour("#2a62a8"))
    return canvas


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
    os.makedirs(folder, exist_ok=True)
    for name, draw in (("Default_Transaction", receipt), ("Default_Security_Tran", rising_chart)):
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
