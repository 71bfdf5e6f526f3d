#!/usr/bin/env python3
"""Writes the station graphics' shipped scene: one picture per device family (coupler, digital
input, digital output, analog input, analog output, special, end terminal), the channel lamps, and
xml/gfx.xml with a composite per device type of the shipped stations plus the placeholder forms.
The special and end terminals are enhanced metafiles (EMF), the other pictures bitmaps.

Also writes the metafiles of the tests: a scene of metafiles only (every picture, the lamps as a
surface of one metafile per frame) below tests/gfx/emf-scene, and the seeds of the fuzz target
gfx-emf. The metafiles are written from the public EMF record layout: the header record, a few
drawing records (brushes, pens, object selection, rectangles, rounded rectangles, ellipses, a clip
rectangle in a saved state) and the end-of-file record.

    python3 scripts/gen-gfx-scene.py        (writes resources/files/Resource/Graph/gfx and the tests' files)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "resources", "files", "Resource", "Graph", "gfx")
TEST_ROOT = os.path.join(HERE, "..", "tests", "gfx", "emf-scene", "Resource", "Graph", "gfx")
SEEDS = os.path.join(HERE, "..", "tests", "fuzz", "corpus", "gfx-emf")
KEY = (255, 0, 255)   # transparent
EMF_SCALE = 7         # a metafile is shown at one seventh of its recorded size


def write_bmp(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in pixels[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# ---- enhanced metafiles --------------------------------------------------------------------------

EMR_HEADER, EMR_EOF = 1, 14
EMR_SELECTOBJECT, EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_DELETEOBJECT = 37, 38, 39, 40
EMR_ELLIPSE, EMR_RECTANGLE, EMR_ROUNDRECT = 42, 43, 44
EMR_INTERSECTCLIPRECT, EMR_SAVEDC, EMR_RESTOREDC = 30, 33, 34
NULL_PEN = 0x80000008          # stock object
PS_GEOMETRIC_SOLID = 0x00010000
BS_SOLID = 0


def colorref(rgb):
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16


class Emf:
    """A metafile of w x h device units (shown at w / 7 x h / 7 pixels)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.records = []
        self.handles = 0

    def record(self, rtype, payload):
        self.records.append(struct.pack("<II", rtype, 8 + len(payload)) + payload)

    def _handle(self):
        self.handles += 1
        return self.handles

    def brush(self, rgb):
        h = self._handle()
        self.record(EMR_CREATEBRUSHINDIRECT, struct.pack("<IIII", h, BS_SOLID, colorref(rgb), 0))
        self.select(h)
        return h

    def pen(self, rgb, width):
        h = self._handle()
        self.record(EMR_CREATEPEN, struct.pack("<IIiiI", h, PS_GEOMETRIC_SOLID, width, 0, colorref(rgb)))
        self.select(h)
        return h

    def select(self, h):
        self.record(EMR_SELECTOBJECT, struct.pack("<I", h))

    def delete(self, h):
        self.record(EMR_DELETEOBJECT, struct.pack("<I", h))

    def rectangle(self, l, t, r, b):
        self.record(EMR_RECTANGLE, struct.pack("<4i", l, t, r, b))

    def roundrect(self, l, t, r, b, corner):
        self.record(EMR_ROUNDRECT, struct.pack("<6i", l, t, r, b, corner, corner))

    def ellipse(self, l, t, r, b):
        self.record(EMR_ELLIPSE, struct.pack("<4i", l, t, r, b))

    def data(self):
        end = struct.pack("<IIIII", EMR_EOF, 20, 0, 16, 20)
        records = b"".join(self.records) + end
        header_size = 108
        total = header_size + len(records)
        # 96 pixels an inch: a device unit is 0.2646 mm; the reference device is 1920 x 1080.
        header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i",
                             EMR_HEADER, header_size,
                             0, 0, self.w, self.h,                              # bounds
                             0, 0, self.w * 2646 // 100, self.h * 2646 // 100,  # frame, 0.01 mm
                             0x464D4520, 0x10000, total, len(self.records) + 2,
                             self.handles + 1, 0,
                             0, 0, 0,                                           # no description, palette
                             1920, 1080, 508, 286,                              # device, millimetres
                             0, 0, 0,                                           # no pixel format, no OpenGL
                             508000, 285750)                                    # micrometres
        assert len(header) == header_size
        return header + records


def emf_body(w, h, stripe, face=(200, 200, 196), edge=(90, 90, 90)):
    """A terminal of w x h pixels as a metafile: the same design as body() below."""
    s = EMF_SCALE
    e = Emf(w * s, h * s)
    e.select(NULL_PEN)
    e.brush(edge)
    e.roundrect(0, 0, w * s, h * s, 3 * s)      # rounded top corners stay empty: transparent
    e.brush(face)
    e.rectangle(s, s, (w - 1) * s, (h - 1) * s)
    e.brush(stripe)
    e.rectangle(2 * s, 2 * s, (w - 2) * s, 10 * s)
    e.brush((150, 150, 146))                      # wire entry ribs
    for y in range(h - 13, h - 2, 3):
        e.rectangle(3 * s, y * s, (w - 3) * s, y * s + s)
    return e.data()


def emf_coupler():
    """The coupler drawn inside a clip of its own size, saved and restored around it, as office
    programs write a picture."""
    s = EMF_SCALE
    e = Emf(50 * s, 100 * s)
    e.record(EMR_SAVEDC, b"")
    e.record(EMR_INTERSECTCLIPRECT, struct.pack("<4i", 0, 0, 50 * s, 100 * s))
    e.select(NULL_PEN)
    e.brush((90, 90, 90))
    e.roundrect(0, 0, 50 * s, 100 * s, 3 * s)
    e.brush((215, 215, 210))
    e.rectangle(s, s, 49 * s, 99 * s)
    e.brush((40, 90, 170))
    e.rectangle(2 * s, 2 * s, 48 * s, 10 * s)
    e.brush((30, 30, 30))
    e.rectangle(6 * s, 16 * s, 44 * s, 40 * s)
    e.brush((60, 70, 80))
    e.rectangle(7 * s, 17 * s, 43 * s, 39 * s)
    e.brush((120, 120, 120))
    e.rectangle(10 * s, 48 * s, 40 * s, 56 * s)
    e.record(EMR_RESTOREDC, struct.pack("<i", -1))
    return e.data()


def emf_lamp(rgb):
    s = EMF_SCALE
    e = Emf(6 * s, 6 * s)
    e.select(NULL_PEN)
    e.brush(rgb)
    e.ellipse(0, 0, 6 * s, 6 * s)
    return e.data()


LAMP_COLOURS = {"off": (70, 70, 70), "inOn": (40, 200, 60), "outOn": (250, 150, 20)}


def body(w, h, stripe, face=(200, 200, 196), edge=(90, 90, 90)):
    px = [[face for _ in range(w)] for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if x == 0 or y == h - 1 or x == w - 1 or y == 0:
                px[y][x] = edge
            elif 2 <= y < 10 and 2 <= x < w - 2:
                px[y][x] = stripe
            elif y >= h - 14 and 3 <= x < w - 3 and (x + y) % 4 == 0:
                px[y][x] = (150, 150, 146)   # wire entry ribs
    # rounded top corners show the colour key
    for (x, y) in ((0, 0), (1, 0), (0, 1), (w - 1, 0), (w - 2, 0), (w - 1, 1)):
        px[y][x] = KEY
    return px


def coupler():
    px = body(50, 100, (40, 90, 170), face=(215, 215, 210))
    for y in range(16, 40):
        for x in range(6, 44):
            px[y][x] = (30, 30, 30) if (y in (16, 39) or x in (6, 43)) else (60, 70, 80)
    for y in range(48, 56):
        for x in range(10, 40):
            px[y][x] = (120, 120, 120)
    return px


def lamps():
    # three 6 x 6 frames: off, input on (green), output on (orange); round, keyed corners
    colours = [(70, 70, 70), (40, 200, 60), (250, 150, 20)]
    px = [[KEY for _ in range(18)] for _ in range(6)]
    for i, c in enumerate(colours):
        for y in range(6):
            for x in range(6):
                corner = (x in (0, 5)) and (y in (0, 5))
                if not corner:
                    px[y][i * 6 + x] = c
    return px


FAMILY_DESIGN = {
    "din": (20, (230, 200, 30)),
    "dout": (20, (210, 50, 40)),
    "ain": (20, (60, 170, 80)),
    "aout": (20, (70, 120, 220)),
    "special": (20, (150, 150, 150)),
    "end": (12, (60, 60, 60)),
}
FAMILY_NAMES = ["coupler"] + list(FAMILY_DESIGN)
# The shipped scene draws these families from metafiles, the others from bitmaps.
EMF_FAMILIES = ("special", "end")


def bitmap_family(name):
    if name == "coupler":
        return coupler()
    w, stripe = FAMILY_DESIGN[name]
    return body(w, 100, stripe)


def emf_family(name):
    if name == "coupler":
        return emf_coupler()
    w, stripe = FAMILY_DESIGN[name]
    return emf_body(w, 100, stripe)


# Device types of the shipped stations by their composite ids (Tarvik's naming rules of the
# station graphics); the family picks the picture, lamps the number of animated channels.
TERMINALS = [
    "QT1xx4", "QT1xx8", "QT1xxx", "QT1654", "QT1751",
    "QT2xx4", "QT2082", "QT2162", "QT2361", "QT2371", "QT2701", "QT2752", "QT2772", "QT2792", "QT2795",
    "QT3002", "QT3008", "QT3052", "QT3058", "QT3141", "QT3514", "QT3524", "QT3552", "QT3582", "QT3852",
    "QT3952", "QT3971",
    "QT4264", "QT4294", "QT4298", "QT4552",
    "QT5551", "QT5801", "QT5851", "QT5881", "QT6004", "QT6021", "QT6481", "QT8180", "QT8551", "QT9580", "QT9708",
    "QV1124", "QV2334", "QV6771",
    "RJ22xx-0000", "RJ29xx-0000", "RJ2791-0000", "RJ3102-0000", "RJ3852-0000", "RJ3882-0000",
    "RJ4000-0000", "RJ5559-0000",
]
DIGITAL_IN_LAMPS = {"QT1xx4": 4, "QT1xx8": 8, "QT1xxx": 8, "QT1654": 4, "QV1124": 4, "RJ22xx-0000": 4}
DIGITAL_OUT_LAMPS = {"QT2xx4": 4, "QT2082": 2, "QT2162": 2, "QV2334": 4, "RJ29xx-0000": 4}
PLACEHOLDERS = {
    "HVxxxx": "coupler", "NWxxxx": "coupler", "NJxxxx": "coupler", "NHxxxx": "coupler",
    "QTxxxx": "special", "RJxxxx-0000": "special", "RGxxxx-Xxxx-0000": "coupler",
    "RHxxxx-Xxxx-0000": "coupler",
}


def family_of(tid):
    digit = tid[2]
    if tid.startswith("QT9580"):
        return "end"
    return {"1": "din", "2": "dout", "3": "ain", "4": "aout"}.get(digit, "special")


def scene(emf_families, emf_lamps):
    """The scene file; emf_families: the families drawn from metafiles; emf_lamps: the lamps as a
    metafile surface of one file a frame (sprite positions then in 1/7 pixel)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<gfx version="1.0.0.1">', ' <modeDef>',
           '  <mode id="bmp" type="BMP" dir="bmp\\"/>', '  <mode id="emf" type="EMF" dir="emf\\"/>',
           ' </modeDef>', ' <surfaceDef>']
    for name in FAMILY_NAMES:
        out.append('  <surface id="%s" entry="%s" modeRef="%s"/>'
                   % (name, name, "emf" if name in emf_families else "bmp"))
    if emf_lamps:
        out.append('  <surface id="lamp" entry="lamp" modeRef="emf">')
        for frame in LAMP_COLOURS:
            out.append('   <frame id="%s" emf="%s"/>' % (frame, frame))
    else:
        out.append('  <surface id="lamp" entry="lamp" modeRef="bmp">')
        out.append('   <frame id="off" rect="0, 0, 6, 6"/>')
        out.append('   <frame id="inOn" rect="6, 0, 12, 6"/>')
        out.append('   <frame id="outOn" rect="12, 0, 18, 6"/>')
    out.append('  </surface>')
    out.append(' </surfaceDef>')
    out.append(' <animatorDef>')
    for kind, frame in (("INPUT", "inOn"), ("OUTPUT", "outOn")):
        out.append('  <animator id="lamp%s" surfaceRef="lamp" size="1" type="%s">' % (kind, kind))
        out.append('   <switch mask="1" frameRef="%s"/>' % frame)
        out.append('   <switch frameRef="off"/>')
        out.append('  </animator>')
    out.append(' </animatorDef>')
    out.append(' <spriteDef>')
    for name in FAMILY_NAMES:
        out.append('  <sprite id="%s" surfaceRef="%s"/>' % (name, name))
    unit = EMF_SCALE if emf_lamps else 1
    for kind in ("INPUT", "OUTPUT"):
        for i in range(8):
            out.append('  <sprite id="lamp%s%d" surfaceRef="lamp" animatorRef="lamp%s" pos="%d, %d"/>'
                       % (kind, i, kind, 7 * unit, (16 + i * 9) * unit))
    out.append(' </spriteDef>')
    out.append(' <kompositumDef>')

    def composite(cid, fam, lamps_in=0, lamps_out=0):
        out.append('  <kompositum id="%s">' % cid)
        out.append('   <fragment ref="%s"/>' % fam)
        for i in range(lamps_in):
            out.append('   <fragment ref="lampINPUT%d"/>' % i)
        for i in range(lamps_out):
            out.append('   <fragment ref="lampOUTPUT%d"/>' % i)
        out.append('  </kompositum>')

    for cid in ("HV3880", "HV3580", "HV2550", "HV3550", "HV4550", "HV5050", "HV5550", "HV5850", "HV5880",
                "HV7950", "HV7970", "HV8550", "HV9550", "HV9850", "HV9853", "NW3850", "NW9500",
                "RG2951-B310-0000", "RG2951-B510-0001", "RG2951-B518-0000", "RG2950-B520-0000",
                "RG3951-B800-0001", "RH2951-B310-0000"):
        composite(cid, "coupler")
    for tid in TERMINALS:
        composite(tid, family_of(tid), DIGITAL_IN_LAMPS.get(tid, 0), DIGITAL_OUT_LAMPS.get(tid, 0))
    for cid, fam in PLACEHOLDERS.items():
        composite(cid, fam)
    out.append(' </kompositumDef>')
    out.append('</gfx>')
    return "\n".join(out) + "\n"


def write(path, data, text=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w" if text else "wb", **({"newline": "\n"} if text else {})) as f:
        f.write(data)


def seeds():
    """Seeds of gfx-emf: whole metafiles and a few that must be refused."""
    lamp = emf_lamp(LAMP_COLOURS["inOn"])
    terminal = emf_family("special")
    no_end = lamp[:-20]
    no_end = no_end[:48] + struct.pack("<I", len(no_end)) + no_end[52:]
    bad_record = bytearray(terminal)
    struct.pack_into("<I", bad_record, 108 + 4, 6)     # the first record's size, not a multiple of 4
    # A header that names a description at the end of the file (libemf2svg reads past it).
    description_outside = bytearray(lamp)
    struct.pack_into("<II", description_outside, 60, 0, len(lamp))
    # A monochrome brush record of 12 bytes: libemf2svg reads its bitmap fields past the record.
    short_brush = bytearray(emf_coupler())
    struct.pack_into("<I", short_brush, 108 + 32 + 12 + 24, 93)   # the second object selection (after the saved state and the clip)
    beyond_handles = bytearray(terminal)
    struct.pack_into("<I", beyond_handles, 108 + 12 + 8, 99)   # the first brush's object index
    return {"lamp.emf": lamp, "terminal.emf": terminal, "coupler.emf": emf_coupler(),
            "truncated.emf": terminal[:200], "no-end-record.emf": no_end, "bad-record-size.emf": bytes(bad_record),
            "object-beyond-handles.emf": bytes(beyond_handles),
            "description-outside-header.emf": bytes(description_outside),
            "brush-shorter-than-its-fields.emf": bytes(short_brush)}


def main():
    # The shipped scene.
    for name in FAMILY_NAMES:
        if name in EMF_FAMILIES:
            write(os.path.join(ROOT, "emf", name + ".emf"), emf_family(name))
        else:
            write_bmp_file(os.path.join(ROOT, "bmp", name + ".bmp"), bitmap_family(name))
    write_bmp_file(os.path.join(ROOT, "bmp", "lamp.bmp"), lamps())
    write(os.path.join(ROOT, "xml", "gfx.xml"), scene(EMF_FAMILIES, False), text=True)
    # The tests' scene of metafiles only.
    for name in FAMILY_NAMES:
        write(os.path.join(TEST_ROOT, "emf", name + ".emf"), emf_family(name))
    for frame, rgb in LAMP_COLOURS.items():
        write(os.path.join(TEST_ROOT, "emf", "lamp", frame + ".emf"), emf_lamp(rgb))
    write(os.path.join(TEST_ROOT, "xml", "gfx.xml"), scene(FAMILY_NAMES, True), text=True)
    for name, data in seeds().items():
        write(os.path.join(SEEDS, name), data)


def write_bmp_file(path, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_bmp(path, pixels)


if __name__ == "__main__":
    main()
