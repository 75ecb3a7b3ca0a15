"""A small RGBA canvas for the register's pictures: shapes given as
point tests, antialiased by 4x4 supersampling, written as PNG with the
standard library alone. Shared by make_register_images.py and
core/resources/make_default_images.py."""
import struct
import zlib

SAMPLES = 4


def hex_colour(text, alpha=255):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16), alpha)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def fill(self, inside, colour):
        """Paints colour over every pixel by the share of its samples for which inside(x, y) holds."""
        r, g, b, a = colour
        step = 1.0 / SAMPLES
        for py in range(self.height):
            row = self.pixels[py]
            for px in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    y = py + (sy + 0.5) * step
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) * step, y):
                            hits += 1
                if not hits:
                    continue
                src_a = a / 255.0 * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = row[px]
                dst_a = da / 255.0
                out_a = src_a + dst_a * (1 - src_a)
                if out_a <= 0:
                    continue
                blend = lambda s, d: (s * src_a + d * dst_a * (1 - src_a)) / out_a
                row[px] = (round(blend(r, dr)), round(blend(g, dg)), round(blend(b, db)), round(out_a * 255))

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def without(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)
