#!/usr/bin/env python3
"""Writes the offline editor's terminal catalogue (GxTerminals.xml) from the mapping service's
catalogue (GantrixTerminals.xml), so that the two never disagree.

    python3 scripts/gen-gx-terminals.py            # rewrites resources/files/GxTerminals.xml
    python3 scripts/gen-gx-terminals.py --check    # exit 1 when the shipped file is out of date
"""
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "files")
SOURCE = os.path.join(ROOT, "GantrixTerminals.xml")
TARGET = os.path.join(ROOT, "GxTerminals.xml")
BUSES = ["raylink", "profibus", "interbus", "serial", "canopen", "devicenet", "vd-ybus", "ethernet", "sercos", "usb"]

# Menu texts and icons of the groups the catalogue uses.
GROUPS = {
    "qt_dig_in": ("Digital inputs", 33), "qt_dig_out": ("Digital outputs", 34),
    "qt_ana_in_x": ("Analog inputs", 35), "qt_ana_out_x": ("Analog outputs", 36),
    "qt_ana_in_c": ("Analog inputs, compact", 35), "qt_ana_out_c": ("Analog outputs, compact", 36),
    "qt_measuring": ("Counters and encoders", 37), "qt_comm_x": ("Communication", 37),
    "qt_comm_c": ("Communication, compact", 37), "qt_system": ("System terminals", 38),
    "qt_power": ("Power terminals", 38), "qt_custom": ("Special terminals", 38),
    "qtnw_ana_in_x": ("Controller analog inputs", 35), "fb_dig_in": ("Box modules, digital inputs", 39),
    "fb_dig_combi": ("Box modules, digital inputs and outputs", 39),
    "fb_dig_combi_dn": ("Box modules, digital inputs and outputs (DeviceNet)", 39),
    "fb_ana_in_x": ("Box modules, analog inputs", 39),
}


def text(element, name, default=""):
    child = element.find(name)
    return child.text or "" if child is not None else default


def name_of(element, lcid):
    for n in element.findall("name"):
        if n.get("LcId") == lcid:
            return n.text or ""
    return ""


def generate():
    src = ET.parse(SOURCE).getroot()
    channels = {text(c, "id"): c for c in src.findall("channels/channel")}
    root = ET.Element("terminalDescriptions")
    out_channels = ET.SubElement(root, "channels")
    for cid in sorted(channels, key=int):
        c = ET.SubElement(out_channels, "channel")
        ET.SubElement(c, "id").text = cid
        ET.SubElement(c, "sizeIn").text = text(channels[cid], "sizeIn", "0")
        ET.SubElement(c, "sizeOut").text = text(channels[cid], "sizeOut", "0")
    groups_used = []
    out_terms = ET.SubElement(root, "terminals")
    for t in src.findall("terminals/terminal"):
        o = ET.SubElement(out_terms, "terminal")
        count = int(text(t, "channelCount", "0"))
        first = next((b for b in BUSES if t.find("fieldbus/" + b) is not None), None)
        if text(t, "bitTerm", "0") != "1" and first is not None:
            c = channels[text(t, "fieldbus/" + first)]
            width = max(int(text(c, "sizeIn", "0")), int(text(c, "sizeOut", "0")))
            if width <= 192:
                o.set("R11", str((count << 8) | width))   # decimal, as the editor reads it
        for name in ("type", "subType", "abbreviation"):
            ET.SubElement(o, name).text = text(t, name)
        ET.SubElement(o, "name").text = name_of(t, "1033")
        ET.SubElement(o, "bitTerm").text = text(t, "bitTerm", "0")
        ET.SubElement(o, "channelCount").text = str(count)
        ET.SubElement(o, "image").text = text(t, "image", "32")
        group = text(t, "group")
        ET.SubElement(o, "group").text = group
        if group not in groups_used:
            groups_used.append(group)
        fb = ET.SubElement(o, "fieldbus")
        for b in BUSES:
            if t.find("fieldbus/" + b) is not None:
                ET.SubElement(fb, b).text = text(t, "fieldbus/" + b)
    out_groups = ET.SubElement(root, "groups")
    for key in groups_used:
        desc, image = GROUPS.get(key, (key, 32))
        g = ET.SubElement(out_groups, "group")
        ET.SubElement(g, "name").text = key
        ET.SubElement(g, "desc").text = desc
        ET.SubElement(g, "image").text = str(image)
    ET.indent(root, space="  ")
    body = ET.tostring(root, encoding="unicode")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            "<!-- Generated from GantrixTerminals.xml by scripts/gen-gx-terminals.py: do not edit. -->\n"
            + body + "\n")


def main():
    result = generate()
    if "--check" in sys.argv[1:]:
        with open(TARGET, encoding="utf-8") as f:
            if f.read() != result:
                print("GxTerminals.xml is out of date: run python3 scripts/gen-gx-terminals.py", file=sys.stderr)
                return 1
        return 0
    with open(TARGET, "w", encoding="utf-8") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
