#!/usr/bin/env python3
"""Writes metafiles of the shapes that common drawing and office programs write, each with what it
must show: tests/gfx/emf-shapes/<name>.emf and tests/gfx/emf-shapes/probes.txt, and the same
metafiles as seeds of the fuzz target gfx-emf (tests/fuzz/corpus/gfx-emf/shape-<name>.emf).

The metafiles are written from the public EMF record layout. Each is 700 x 700 device units, shown at
100 x 100 pixels. The shapes: clip records of every kind (intersect, exclude, a selected clip region,
a clip path, an offset clip, saved and restored states around them), EMF+ dual metafiles (EMF+
records in comments before the EMF records that draw the same), bitmaps of every pixel format and
compression (1, 4, 8 bits with full and short colour tables, 16 bits plain and with bit fields, 24, 32
bits plain and with bit fields, stored top down, runs of 8 and 4 bits, PNG) in the transfers programs
use (stretched bits, bit block and stretched block transfers), texts in fonts (UTF-16 with character
spacing, 8-bit, aligned), world transforms (set, multiplied from either side in pairs that cancel,
reset), mapping modes, paths with curves, gradients, and headers as writers lay them out (a
description where the pixel format fields would be, a pixel format after the header).

What is drawn is what the converter and the SVG renderer of the platform draw: the renderer of Qt 6.4
draws no clip paths (a clip record is kept in the SVG, and what it cuts off is drawn as well), and the
converter draws no gradients. The probes look only at what both draw as the metafile means it.

probes.txt: one line per check, "<name> at <x> <y> <colour>" (the pixel there: rrggbb, or "none" for
transparent) or "<name> some <x0> <y0> <x1> <y1> <colour>" (some pixel of the box, ends included).

    python3 scripts/gen-emf-shapes.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "gfx", "emf-shapes")
SEEDS = os.path.join(HERE, "..", "tests", "fuzz", "corpus", "gfx-emf")
SIDE = 700   # device units; shown at SIDE / 7 pixels

RED, GREEN, BLUE, YELLOW, BLACK, WHITE = (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0), (255, 255, 255)
NULL_PEN = 0x80000008
NULL_BRUSH = 0x80000005
RGN_AND, RGN_COPY = 1, 5


def colorref(rgb):
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16


def f32(v):
    return struct.pack("<f", v)


class Emf:
    def __init__(self):
        self.records = []
        self.handles = 0

    def rec(self, rtype, payload=b""):
        assert len(payload) % 4 == 0, rtype
        self.records.append(struct.pack("<II", rtype, 8 + len(payload)) + payload)

    def handle(self):
        self.handles += 1
        return self.handles

    # ---- objects
    def brush(self, rgb):
        h = self.handle()
        self.rec(39, struct.pack("<IIII", h, 0, colorref(rgb), 0))
        self.select(h)
        return h

    def pen(self, rgb, width=1):
        h = self.handle()
        self.rec(38, struct.pack("<IIiiI", h, 0, width, 0, colorref(rgb)))
        self.select(h)
        return h

    def select(self, h):
        self.rec(37, struct.pack("<I", h))

    def delete(self, h):
        self.rec(40, struct.pack("<I", h))

    def font(self, height, face="DejaVu Sans", weight=400):
        h = self.handle()
        name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
        logfont = struct.pack("<iiiiiBBBBBBBB", height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0) + name
        # The extension programs write after the LOGFONT: full name, style, script (ELW form).
        self.rec(82, struct.pack("<I", h) + logfont + b"\0" * (128 + 64 + 64))
        self.select(h)
        return h

    # ---- state
    def save(self):
        self.rec(33)

    def restore(self, relative=-1):
        self.rec(34, struct.pack("<i", relative))

    def intersect_clip(self, l, t, r, b):
        self.rec(30, struct.pack("<4i", l, t, r, b))

    def exclude_clip(self, l, t, r, b):
        self.rec(29, struct.pack("<4i", l, t, r, b))

    def select_clip_region(self, mode, rects):
        if not rects:
            self.rec(75, struct.pack("<II", 0, mode))
            return
        l = min(r[0] for r in rects); t = min(r[1] for r in rects)
        r_ = max(r[2] for r in rects); b = max(r[3] for r in rects)
        data = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), l, t, r_, b)
        data += b"".join(struct.pack("<4i", *r) for r in rects)
        self.rec(75, struct.pack("<II", len(data), mode) + data)

    def offset_clip(self, dx, dy):
        self.rec(26, struct.pack("<ii", dx, dy))

    def select_clip_path(self, mode):
        self.rec(67, struct.pack("<I", mode))

    def world(self, m11, m12, m21, m22, dx=0.0, dy=0.0):
        self.rec(35, f32(m11) + f32(m12) + f32(m21) + f32(m22) + f32(dx) + f32(dy))

    def modify_world(self, mode, m11=1.0, m12=0.0, m21=0.0, m22=1.0, dx=0.0, dy=0.0):
        self.rec(36, f32(m11) + f32(m12) + f32(m21) + f32(m22) + f32(dx) + f32(dy) + struct.pack("<I", mode))

    def map_mode(self, mode):
        self.rec(17, struct.pack("<I", mode))

    def window_ext(self, x, y):
        self.rec(9, struct.pack("<ii", x, y))

    def viewport_ext(self, x, y):
        self.rec(11, struct.pack("<ii", x, y))

    def window_org(self, x, y):
        self.rec(10, struct.pack("<ii", x, y))

    def text_colour(self, rgb):
        self.rec(24, struct.pack("<I", colorref(rgb)))

    def background_mode(self, mode):
        self.rec(18, struct.pack("<I", mode))

    def text_align(self, align):
        self.rec(22, struct.pack("<I", align))

    # ---- drawing
    def rectangle(self, l, t, r, b):
        self.rec(43, struct.pack("<4i", l, t, r, b))

    def ellipse(self, l, t, r, b):
        self.rec(42, struct.pack("<4i", l, t, r, b))

    def fill(self, rgb, l=0, t=0, r=SIDE, b=SIDE):
        """A rectangle of the colour without an outline."""
        self.select(NULL_PEN)
        h = self.brush(rgb)
        self.rectangle(l, t, r, b)
        self.select(NULL_BRUSH)
        self.delete(h)

    def move_to(self, x, y):
        self.rec(27, struct.pack("<ii", x, y))

    def line_to(self, x, y):
        self.rec(54, struct.pack("<ii", x, y))

    def begin_path(self):
        self.rec(59)

    def end_path(self):
        self.rec(60)

    def close_figure(self):
        self.rec(61)

    def stroke_and_fill_path(self):
        self.rec(63, struct.pack("<4i", 0, 0, SIDE, SIDE))

    def poly16(self, rtype, points):
        payload = struct.pack("<4iI", 0, 0, SIDE, SIDE, len(points)) + b"".join(struct.pack("<hh", x, y) for x, y in points)
        self.rec(rtype, payload + b"\0" * (-len(payload) % 4))

    def polypolygon16(self, polygons):
        counts = b"".join(struct.pack("<I", len(p)) for p in polygons)
        points = b"".join(struct.pack("<hh", x, y) for p in polygons for x, y in p)
        payload = struct.pack("<4iII", 0, 0, SIDE, SIDE, len(polygons), sum(len(p) for p in polygons)) + counts + points
        self.rec(91, payload + b"\0" * (-len(payload) % 4))

    def gradient_rect(self, l, t, r, b, c0, c1, vertical=False):
        def vertex(x, y, c):
            return struct.pack("<iiHHHH", x, y, c[0] << 8, c[1] << 8, c[2] << 8, 0)
        payload = struct.pack("<4iIII", l, t, r, b, 2, 1, 1 if vertical else 0)
        payload += vertex(l, t, c0) + vertex(r, b, c1) + struct.pack("<II", 0, 1)
        self.rec(118, payload)

    def text_w(self, x, y, text, spacing=None, rtype=84):
        chars = text.encode("utf-16-le") if rtype == 84 else text.encode("latin-1")
        n = len(text)
        body_at = 76
        string = chars + b"\0" * (-len(chars) % 4)
        dx = b"".join(struct.pack("<I", s) for s in spacing) if spacing else b""
        off_dx = body_at + len(string) if spacing else 0
        payload = struct.pack("<4iIff", 0, 0, SIDE, SIDE, 1, 1.0, 1.0)
        payload += struct.pack("<iiIIIiiiiI", x, y, n, body_at, 0, 0, 0, SIDE, SIDE, off_dx)
        self.rec(rtype, payload + string + dx)

    def stretch_bits(self, l, t, w, h, bmi, bits, rtype=81):
        """A bitmap over the box: stretched bits (81), bit block (76) or stretched block (77) transfer."""
        if rtype == 81:
            fixed = 80
            head = struct.pack("<4iiiiiiiIIIIIIii", 0, 0, SIDE, SIDE, l, t, 0, 0,
                               bmi_width(bmi), bmi_height(bmi), fixed, len(bmi), fixed + len(bmi), len(bits),
                               0, 0x00CC0020, w, h)
        elif rtype == 76:
            fixed = 100
            head = struct.pack("<4i4iIii6fIIIIII", 0, 0, SIDE, SIDE, l, t, w, h, 0x00CC0020, 0, 0,
                               1, 0, 0, 1, 0, 0, 0, 0, fixed, len(bmi), fixed + len(bmi), len(bits))
        else:
            fixed = 108
            head = struct.pack("<4i4iIii6fIIIIIIii", 0, 0, SIDE, SIDE, l, t, w, h, 0x00CC0020, 0, 0,
                               1, 0, 0, 1, 0, 0, 0, 0, fixed, len(bmi), fixed + len(bmi), len(bits),
                               bmi_width(bmi), abs(bmi_height(bmi)))
        assert 8 + len(head) == fixed, (rtype, len(head))
        body = head + bmi + bits
        self.rec(rtype, body + b"\0" * (-len(body) % 4))

    def emfplus(self, records):
        """A comment of EMF+ records."""
        data = b"".join(records)
        payload = struct.pack("<II", len(data) + 4, 0x2B464D45) + data
        self.rec(70, payload + b"\0" * (-len(payload) % 4))

    def data(self, description=None, pixel_format=False, description_at_88=False):
        records = b"".join(self.records) + struct.pack("<IIIII", 14, 20, 0, 16, 20)
        desc = description.encode("utf-16-le") + b"\0\0" if description else b""
        if description_at_88:
            header_size = 88 + len(desc) + (-len(desc) % 4)
        else:
            header_size = 108 + (40 if pixel_format else 0) + len(desc) + (-len(desc) % 4)
        total = header_size + len(records)
        n_desc = len(desc) // 2
        off_desc = (88 if description_at_88 else 108 + (40 if pixel_format else 0)) if desc else 0
        header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, header_size, 0, 0, SIDE, SIDE,
                             0, 0, SIDE * 2646 // 100, SIDE * 2646 // 100,
                             0x464D4520, 0x10000, total, len(self.records) + 2, self.handles + 1, 0,
                             n_desc, off_desc, 0, 1920, 1080, 508, 286)
        if not description_at_88:
            header += struct.pack("<III2i", 40 if pixel_format else 0, 108 if pixel_format else 0, 0, 508000, 285750)
            if pixel_format:
                # A pixel format descriptor: size, version, flags (draw to window, double buffer), RGBA of 32 bits.
                header += struct.pack("<HHIBB", 40, 1, 0x25, 0, 32) + b"\0" * 30
        header += desc + b"\0" * (-len(desc) % 4)
        assert len(header) == header_size, (len(header), header_size)
        return header + records


def bmi_width(bmi):
    return struct.unpack_from("<i", bmi, 4)[0]


def bmi_height(bmi):
    return struct.unpack_from("<i", bmi, 8)[0]


# ---- bitmaps: 4 x 4 pixels, a colour a quadrant (red top left, green top right, blue bottom left,
# yellow bottom right), stored bottom up unless said otherwise.
QUADRANTS = [[RED, RED, GREEN, GREEN], [RED, RED, GREEN, GREEN], [BLUE, BLUE, YELLOW, YELLOW], [BLUE, BLUE, YELLOW, YELLOW]]
PALETTE = [RED, GREEN, BLUE, YELLOW]


def info(width, height, bits, compression=0, colours=0, image_size=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size, 2835, 2835, colours, 0)


def table(colours, entries=None):
    entries = len(colours) if entries is None else entries
    return b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in colours) + b"\0" * 4 * (entries - len(colours))


def rows(pixels, top_down=False):
    return list(pixels) if top_down else list(reversed(pixels))


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def bits_indexed(bits, top_down=False):
    out = b""
    for row in rows(QUADRANTS, top_down):
        idx = [PALETTE.index(c) for c in row]
        if bits == 8:
            line = bytes(idx)
        elif bits == 4:
            line = bytes((idx[i] << 4 | idx[i + 1]) for i in range(0, 4, 2))
        else:   # 1 bit: red and green only (the two top quadrants' colours), the bottom rows green
            line = bytes([sum((1 if PALETTE.index(c) % 2 else 0) << (7 - i) for i, c in enumerate(row))])
        out += pad(line)
    return out


def bits_direct(bits, top_down=False, bitfields=False):
    out = b""
    for row in rows(QUADRANTS, top_down):
        line = b""
        for r, g, b in row:
            if bits == 24:
                line += bytes((b, g, r))
            elif bits == 32:
                line += bytes((b, g, r, 0))
            elif bitfields:   # 5-6-5
                line += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
            else:   # 5-5-5
                line += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
        out += pad(line)
    return out


def rle8():
    out = b""
    for row in rows(QUADRANTS):
        idx = [PALETTE.index(c) for c in row]
        out += bytes((2, idx[0], 2, idx[2], 0, 0))
    return out + bytes((0, 1))


def rle4():
    out = b""
    for row in rows(QUADRANTS):
        idx = [PALETTE.index(c) for c in row]
        out += bytes((2, idx[0] << 4 | idx[0], 2, idx[2] << 4 | idx[2], 0, 0))
    return out + bytes((0, 1))


def png(pixels):
    raw = b"".join(b"\0" + b"".join(bytes(c) for c in row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# What a picture of the four quadrants shows: its centres.
def quadrant_probes(name, colours=(RED, GREEN, BLUE, YELLOW)):
    return [(name, "at", 25, 25, colours[0]), (name, "at", 75, 25, colours[1]),
            (name, "at", 25, 75, colours[2]), (name, "at", 75, 75, colours[3])]


def bitmap_shapes():
    shapes = {}
    cases = {
        "bitmap-1bit": (info(4, 4, 1), table([RED, GREEN]), bits_indexed(1), (RED, GREEN, RED, GREEN)),
        "bitmap-4bit": (info(4, 4, 4), table(PALETTE, 16), bits_indexed(4), None),
        "bitmap-4bit-short-table": (info(4, 4, 4, colours=4), table(PALETTE), bits_indexed(4), None),
        "bitmap-8bit": (info(4, 4, 8), table(PALETTE, 256), bits_indexed(8), None),
        "bitmap-8bit-short-table": (info(4, 4, 8, colours=4), table(PALETTE), bits_indexed(8), None),
        "bitmap-8bit-fewer-colours-than-counted": (info(4, 4, 8), table(PALETTE), bits_indexed(8), None),
        "bitmap-16bit": (info(4, 4, 16), b"", bits_direct(16), None),
        "bitmap-16bit-bitfields": (info(4, 4, 16, compression=3), struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                                   bits_direct(16, bitfields=True), None),
        "bitmap-24bit": (info(4, 4, 24), b"", bits_direct(24), None),
        "bitmap-24bit-top-down": (info(4, -4, 24), b"", bits_direct(24, top_down=True), None),
        "bitmap-32bit": (info(4, 4, 32), b"", bits_direct(32), None),
        "bitmap-32bit-bitfields": (info(4, 4, 32, compression=3), struct.pack("<III", 0xFF0000, 0xFF00, 0xFF),
                                   bits_direct(32), None),
        "bitmap-rle8": (info(4, 4, 8, compression=1, colours=4), table(PALETTE), rle8(), None),
        "bitmap-rle4": (info(4, 4, 4, compression=2, colours=4), table(PALETTE), rle4(), None),
        "bitmap-png": (info(4, 4, 0, compression=5, image_size=len(png(QUADRANTS))), b"", png(QUADRANTS), None),
    }
    for name, (head, colours, bits, shown) in cases.items():
        e = Emf()
        e.stretch_bits(0, 0, SIDE, SIDE, head + colours, bits)
        shapes[name] = (e.data(), quadrant_probes(name, shown or (RED, GREEN, BLUE, YELLOW)))
    for rtype, name in ((76, "bitmap-bit-block-transfer"), (77, "bitmap-stretched-block-transfer")):
        e = Emf()
        if rtype == 76:   # a bit block transfer does not stretch: 350 x 350 red pixels at their own size
            red = b"".join(pad(bytes((0, 0, 255)) * 350) for _ in range(350))
            e.stretch_bits(0, 0, 350, 350, info(350, 350, 24), red, rtype)
            probes = [(name, "at", 25, 25, RED), (name, "at", 75, 75, None)]
        else:
            e.stretch_bits(0, 0, SIDE, SIDE, info(4, 4, 24), bits_direct(24), rtype)
            probes = quadrant_probes(name)
        shapes[name] = (e.data(), probes)
    return shapes


def clip_shapes():
    shapes = {}
    e = Emf()   # the left half, then everything again
    e.save()
    e.intersect_clip(0, 0, 350, SIDE)
    e.fill(RED)
    e.restore()
    e.fill(BLUE, 0, 600, SIDE, SIDE)
    shapes["clip-intersect"] = (e.data(), [("clip-intersect", "at", 25, 40, RED), ("clip-intersect", "at", 25, 95, BLUE),
                                           ("clip-intersect", "at", 75, 95, BLUE)])
    e = Emf()   # everything but the right half
    e.save()
    e.exclude_clip(350, 0, SIDE, SIDE)
    e.fill(RED)
    e.restore()
    shapes["clip-exclude"] = (e.data(), [("clip-exclude", "at", 25, 50, RED)])
    e = Emf()   # two squares selected as the clip region (device units), then the default clip
    e.select_clip_region(RGN_COPY, [(0, 0, 350, 350), (350, 350, SIDE, SIDE)])
    e.fill(GREEN)
    e.select_clip_region(RGN_COPY, [])
    e.fill(BLUE, 0, 650, SIDE, SIDE)
    shapes["clip-region"] = (e.data(), [("clip-region", "at", 25, 25, GREEN), ("clip-region", "at", 75, 75, GREEN),
                                        ("clip-region", "at", 75, 97, BLUE), ("clip-region", "at", 25, 97, BLUE)])
    e = Emf()   # a circle of four curves as the clip path, as programs write circles into paths
    k = int(350 * 0.5523)
    e.begin_path()
    e.move_to(350, 0)
    e.poly16(88, [(350 + k, 0), (SIDE, 350 - k), (SIDE, 350), (SIDE, 350 + k), (350 + k, SIDE), (350, SIDE),
                  (350 - k, SIDE), (0, 350 + k), (0, 350), (0, 350 - k), (350 - k, 0), (350, 0)])
    e.close_figure()
    e.end_path()
    e.select_clip_path(RGN_COPY)
    e.fill(YELLOW)
    shapes["clip-path"] = (e.data(), [("clip-path", "at", 50, 50, YELLOW)])
    e = Emf()   # the top left quarter, moved to the bottom right
    e.intersect_clip(0, 0, 350, 350)
    e.offset_clip(350, 350)
    e.fill(RED)
    shapes["clip-offset"] = (e.data(), [("clip-offset", "at", 75, 75, RED)])
    e = Emf()   # nested: the top left quarter, back to the left half, back to everything
    e.save()
    e.intersect_clip(0, 0, 350, SIDE)
    e.save()
    e.intersect_clip(0, 0, SIDE, 350)
    e.fill(RED)
    e.restore()
    e.fill(GREEN, 0, 560, SIDE, SIDE)
    e.restore()
    e.fill(BLUE, 0, 665, SIDE, SIDE)
    shapes["clip-save-restore"] = (e.data(), [("clip-save-restore", "at", 25, 25, RED), ("clip-save-restore", "at", 25, 87, GREEN),
                                              ("clip-save-restore", "at", 75, 98, BLUE)])
    return shapes


def emfplus_shapes():
    # EMF+ header (flags: dual), GetDC, then EMF records that draw; the EMF+ end of file last.
    header = struct.pack("<HHII", 0x4001, 1, 28, 16) + struct.pack("<IIII", 0xDBC01002, 0, 96, 96)
    get_dc = struct.pack("<HHII", 0x4004, 0, 12, 0)
    end = struct.pack("<HHII", 0x4002, 0, 12, 0)
    e = Emf()
    e.emfplus([header])
    e.emfplus([get_dc])
    e.fill(GREEN)
    e.emfplus([end])
    return {"emfplus-dual": (e.data(), [("emfplus-dual", "at", 50, 50, GREEN)])}


def text_shapes():
    shapes = {}
    e = Emf()
    e.font(-140)
    e.text_colour(BLACK)
    e.background_mode(1)   # transparent
    e.text_align(0)        # top left
    e.text_w(35, 35, "HH", spacing=[140, 140])
    shapes["text-utf16-spaced"] = (e.data(), [("text-utf16-spaced", "some", 5, 5, 45, 30, BLACK),
                                              ("text-utf16-spaced", "at", 90, 90, None)])
    e = Emf()
    e.font(-140, "DejaVu Serif", 700)
    e.text_colour(BLUE)
    e.background_mode(2)   # opaque: a white box behind the letters
    e.text_align(24)       # baseline
    e.text_w(35, 600, "Ab", rtype=83)
    shapes["text-8bit-baseline"] = (e.data(), [("text-8bit-baseline", "some", 5, 65, 45, 90, BLUE),
                                               ("text-8bit-baseline", "at", 90, 10, None)])
    return shapes


def transform_shapes():
    shapes = {}
    e = Emf()   # half size: the top left quarter
    e.world(0.5, 0, 0, 0.5)
    e.fill(RED)
    shapes["world-set"] = (e.data(), [("world-set", "at", 25, 25, RED), ("world-set", "at", 75, 75, None)])
    e = Emf()   # a chart's way: each part in a scale of its own, enlarged and shrunk in turn
    for _ in range(30):
        e.modify_world(2, 16, 0, 0, 16)
        e.modify_world(2, 1 / 16, 0, 0, 1 / 16)
    e.modify_world(3, 1, 0, 0, 1, 350.0, 0.0)   # moved right by half
    e.fill(GREEN, 0, 0, 350, SIDE)
    e.modify_world(1)
    e.fill(BLUE, 0, 0, 350, 70)
    shapes["world-multiplied"] = (e.data(), [("world-multiplied", "at", 75, 50, GREEN), ("world-multiplied", "at", 25, 50, None),
                                             ("world-multiplied", "at", 25, 5, BLUE)])
    e = Emf()   # anisotropic mapping: 100 x 100 logical units over the picture
    e.map_mode(8)
    e.window_ext(100, 100)
    e.viewport_ext(SIDE, SIDE)
    e.fill(BLUE, 50, 50, 100, 100)
    shapes["mapping-anisotropic"] = (e.data(), [("mapping-anisotropic", "at", 75, 75, BLUE),
                                                ("mapping-anisotropic", "at", 25, 25, None)])
    return shapes


def path_shapes():
    shapes = {}
    e = Emf()
    e.pen(BLACK, 14)
    e.brush(GREEN)
    e.begin_path()
    e.move_to(70, 350)
    e.poly16(88, [(70, 70), (630, 70), (630, 350)])   # a curve over the top
    e.line_to(630, 630)
    e.line_to(70, 630)
    e.close_figure()
    e.end_path()
    e.stroke_and_fill_path()
    shapes["path-curve-filled"] = (e.data(), [("path-curve-filled", "at", 50, 60, GREEN), ("path-curve-filled", "at", 2, 2, None)])
    e = Emf()
    e.select(NULL_PEN)
    e.brush(RED)
    e.polypolygon16([[(0, 0), (300, 0), (300, 300), (0, 300)], [(400, 400), (700, 400), (700, 700), (400, 700)]])
    shapes["polypolygon"] = (e.data(), [("polypolygon", "at", 20, 20, RED), ("polypolygon", "at", 80, 80, RED),
                                        ("polypolygon", "at", 80, 20, None)])
    e = Emf()   # the converter draws no gradients: the rest of the picture is drawn all the same
    e.gradient_rect(0, 0, SIDE, 350, RED, BLUE)
    e.fill(GREEN, 0, 350, SIDE, SIDE)
    shapes["gradient"] = (e.data(), [("gradient", "at", 50, 75, GREEN)])
    return shapes


def header_shapes():
    shapes = {}
    e = Emf()
    e.fill(BLUE)
    shapes["header-description-where-the-pixel-format-would-be"] = (
        e.data(description="Drawing\0Shapes", description_at_88=True),
        [("header-description-where-the-pixel-format-would-be", "at", 50, 50, BLUE)])
    e = Emf()
    e.fill(GREEN)
    shapes["header-pixel-format-after-the-header"] = (e.data(pixel_format=True, description="Shapes"),
                                                      [("header-pixel-format-after-the-header", "at", 50, 50, GREEN)])
    return shapes


def all_shapes():
    shapes = {}
    for make in (clip_shapes, emfplus_shapes, bitmap_shapes, text_shapes, transform_shapes, path_shapes, header_shapes):
        shapes.update(make())
    return shapes


def colour_text(c):
    return "none" if c is None else "%02x%02x%02x" % c


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = []
    for name, (data, probes) in sorted(all_shapes().items()):
        for path in (os.path.join(OUT, name + ".emf"), os.path.join(SEEDS, "shape-" + name + ".emf")):
            with open(path, "wb") as f:
                f.write(data)
        for p in probes:
            if p[1] == "at":
                lines.append("%s at %d %d %s" % (p[0], p[2], p[3], colour_text(p[4])))
            else:
                lines.append("%s some %d %d %d %d %s" % (p[0], p[2], p[3], p[4], p[5], colour_text(p[6])))
    with open(os.path.join(OUT, "probes.txt"), "w", newline="\n") as f:
        f.write("# written by scripts/gen-emf-shapes.py: <name> at <x> <y> <colour> | <name> some <x0> <y0> <x1> <y1> <colour>\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
