#!/usr/bin/env python3
"""Draws the kit's named pictures as RGBA PNGs: the caution bar's stripe,
the metal slider's knobs and gutters, the metal column header strip, the
level indicator's check mark and the tab bar's close and add buttons.
Standard library only; shapes are antialiased by 4x4 supersampling.
Run from anywhere: writes the files into images/ beside this script."""
import math
import os
import struct
import zlib

SAMPLES = 4
HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def fill(self, inside, colour):
        """Paints colour (a tuple, or a function of x and y giving one) over
        every pixel by the share of its samples inside the shape."""
        step = 1.0 / SAMPLES
        for py in range(self.height):
            for px in range(self.width):
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step))
                if not hits:
                    continue
                r, g, b, a = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                src_a = a / 255.0 * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = self.pixels[py][px]
                dst_a = da / 255.0
                out_a = src_a + dst_a * (1 - src_a)
                if out_a <= 0:
                    continue
                blend = lambda s, d: (s * src_a + d * dst_a * (1 - src_a)) / out_a
                self.pixels[py][px] = (round(blend(r, dr)), round(blend(g, dg)), round(blend(b, db)),
                                       round(out_a * 255))

    def save(self, name):
        raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(os.path.join(HERE, "images", name), "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                      + chunk(b"IEND", b""))


def everywhere(x, y):
    return True


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def stroke(points, width):
    half2 = (width / 2) ** 2
    pieces = list(zip(points, points[1:]))

    def inside(x, y):
        for (ax, ay), (bx, by) in pieces:
            length2 = (bx - ax) ** 2 + (by - ay) ** 2
            t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
            if (x - ax - t * (bx - ax)) ** 2 + (y - ay - t * (by - ay)) ** 2 <= half2:
                return True
        return False
    return inside


def grey(level, alpha=255):
    return (level, level, level, alpha)


def vertical(top, bottom, height):
    """A colour function running from top to bottom over the height."""
    def colour(x, y):
        t = min(1.0, max(0.0, y / height))
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


def warning_stripe():
    canvas = Canvas(16, 12)
    canvas.fill(everywhere, (250, 204, 21, 255))
    canvas.fill(lambda x, y: ((x + y) % 16) < 8, grey(30))
    canvas.save("warning_stripe.png")


def knob(name, top, bottom):
    canvas = Canvas(15, 15)
    canvas.fill(disc(7.5, 7.5, 7.0), grey(90))
    canvas.fill(disc(7.5, 7.5, 6.2), vertical(top, bottom, 15))
    canvas.fill(disc(7.5, 7.5, 1.6), grey(120, 160))
    canvas.save(name)


def gutter(name, top, bottom):
    canvas = Canvas(16, 5)
    canvas.fill(everywhere, vertical(top, bottom, 5))
    canvas.fill(lambda x, y: y < 1, grey(110))
    canvas.save(name)


def metal_column_header():
    canvas = Canvas(8, 17)
    canvas.fill(lambda x, y: y < 16, vertical(grey(214), grey(170), 16))
    canvas.fill(lambda x, y: y >= 16, grey(120))
    canvas.save("metal_column_header.png")


def green_check():
    canvas = Canvas(16, 16)
    canvas.fill(stroke([(3.5, 8.5), (6.5, 11.5), (12.5, 4.0)], 2.6), (34, 160, 60, 255))
    canvas.save("green_check.png")


def close_button(name, ring):
    canvas = Canvas(14, 14)
    canvas.fill(disc(7, 7, 6.5), ring)
    canvas.fill(stroke([(4.5, 4.5), (9.5, 9.5)], 1.6), grey(255))
    canvas.fill(stroke([(9.5, 4.5), (4.5, 9.5)], 1.6), grey(255))
    canvas.save(name)


def add_button(name, ring):
    canvas = Canvas(16, 16)
    canvas.fill(disc(8, 8, 7.5), ring)
    canvas.fill(stroke([(8, 4), (8, 12)], 1.8), grey(255))
    canvas.fill(stroke([(4, 8), (12, 8)], 1.8), grey(255))
    canvas.save(name)


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "images"), exist_ok=True)
    warning_stripe()
    knob("metal_knob.png", grey(245), grey(170))
    knob("metal_knob_down.png", grey(190), grey(130))
    knob("metal_knob_disabled.png", grey(235, 150), grey(200, 150))
    gutter("slider_gutter.png", grey(120), grey(200))
    gutter("slider_gutter_disabled.png", grey(190), grey(225))
    metal_column_header()
    green_check()
    close_button("AquaTabClose_Front.png", grey(150))
    close_button("AquaTabClose_Front_Pressed.png", grey(90))
    close_button("AquaTabClose_Front_Rollover.png", grey(120))
    add_button("AquaTabNew.png", grey(150))
    add_button("AquaTabNewPressed.png", grey(90))
    add_button("AquaTabNewRollover.png", grey(120))
