#!/usr/bin/env python3
"""Writes the demo firmware image that ships with the program: an Intel HEX image for the flash type
of the demo station's coupler (flash type 2: 512 KiB, 128-byte sectors), which the simulated station
takes through Online > Coupler > Firmware Update... It holds no processor code: a short text and a
byte pattern at the start of the flash stand in for the firmware, and the flash descriptor at offset
0xFF00 of the top segment (segment 7, the highest extended linear address of the file) carries the
flash type (with its complement) that the firmware service reads to size the download. The
descriptor's sector is the second-to-last of the flash, which the download leaves to the coupler.
The descriptor's signature is not the one of serial numbering, so a load writes no serial number.

    python3 scripts/gen-firmware-image.py           (writes resources/files/Firmware/demo-coupler.hex)
    python3 scripts/gen-firmware-image.py --check   (exit 1 when the shipped file is out of date)
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "files", "Firmware", "demo-coupler.hex")

FLASH_TYPE = 2            # the demo station's <Option name="FlashType" value="2"/>
DEVICE_CODE = 0x3880      # the demo coupler's type; names its serial-number file on a load
DESCRIPTOR_SEGMENT = 7    # the top 64 KiB of the 512 KiB flash
DESCRIPTOR_AT = 0xFF00
PROGRAM_BYTES = 4096


def program():
    text = b"Tarvik demo firmware image for the simulated station's coupler (flash type 2).\0"
    body = bytearray(text)
    i = 0
    while len(body) < PROGRAM_BYTES:
        body.append((i * 7 + (i >> 7) * 13 + 0x5A) & 0xFF)
        i += 1
    return bytes(body)


def descriptor():
    d = bytearray(124)
    struct.pack_into("<HH", d, 0, 0x0000, DEVICE_CODE)                  # signature, device code
    struct.pack_into("<HH", d, 120, FLASH_TYPE, 0xFFFF - FLASH_TYPE)    # flash type and complement
    return bytes(d)


def record(kind, address, data):
    head = bytes([len(data), address >> 8, address & 0xFF, kind]) + data
    checksum = (-sum(head)) & 0xFF
    return ":" + (head + bytes([checksum])).hex().upper() + "\r\n"


def hex_text(chunks):
    """chunks: (segment, address in the segment, bytes), each within its segment."""
    lines = []
    for segment, address, data in chunks:
        lines.append(record(4, 0, bytes([0, segment])))   # extended linear address
        for i in range(0, len(data), 32):
            lines.append(record(0, address + i, data[i:i + 32]))
    lines.append(record(1, 0, b""))
    return "".join(lines)


def main():
    text = hex_text([(0, 0x0000, program()), (DESCRIPTOR_SEGMENT, DESCRIPTOR_AT, descriptor())])
    if "--check" in sys.argv[1:]:
        try:
            with open(OUT, newline="") as f:
                shipped = f.read()
        except OSError:
            shipped = None
        if shipped != text:
            print(os.path.relpath(OUT, os.path.join(HERE, "..")), "is out of date: run scripts/gen-firmware-image.py",
                  file=sys.stderr)
            sys.exit(1)
        return
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", newline="") as f:
        f.write(text)
    print("wrote", os.path.relpath(OUT, os.path.join(HERE, "..")))


if __name__ == "__main__":
    main()
