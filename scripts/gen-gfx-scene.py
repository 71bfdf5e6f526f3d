#!/usr/bin/env python3
"""Writes the station graphics' shipped scene: one picture per device family (coupler, digital
input, digital output, analog input, analog output, special, end terminal), the channel lamps, and
xml/gfx.xml with a composite per device type of the shipped stations plus the placeholder forms.

    python3 scripts/gen-gfx-scene.py        (writes resources/files/Resource/Graph/gfx)
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "files",
                    "Resource", "Graph", "gfx")
KEY = (255, 0, 255)   # transparent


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


FAMILIES = {
    "coupler": coupler(),
    "din": body(20, 100, (230, 200, 30)),
    "dout": body(20, 100, (210, 50, 40)),
    "ain": body(20, 100, (60, 170, 80)),
    "aout": body(20, 100, (70, 120, 220)),
    "special": body(20, 100, (150, 150, 150)),
    "end": body(12, 100, (60, 60, 60)),
}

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


def scene():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<gfx version="1.0.0.1">', ' <modeDef>',
           '  <mode id="bmp" type="BMP" dir="bmp\\"/>', ' </modeDef>', ' <surfaceDef>']
    for name in FAMILIES:
        out.append('  <surface id="%s" entry="%s" modeRef="bmp"/>' % (name, name))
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
    for name in FAMILIES:
        out.append('  <sprite id="%s" surfaceRef="%s"/>' % (name, name))
    for kind in ("INPUT", "OUTPUT"):
        for i in range(8):
            out.append('  <sprite id="lamp%s%d" surfaceRef="lamp" animatorRef="lamp%s" pos="7, %d"/>'
                       % (kind, i, kind, 16 + i * 9))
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


def main():
    os.makedirs(os.path.join(ROOT, "bmp"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "xml"), exist_ok=True)
    for name, px in FAMILIES.items():
        write_bmp(os.path.join(ROOT, "bmp", name + ".bmp"), px)
    write_bmp(os.path.join(ROOT, "bmp", "lamp.bmp"), lamps())
    with open(os.path.join(ROOT, "xml", "gfx.xml"), "w", newline="\n") as f:
        f.write(scene())


if __name__ == "__main__":
    main()
