#!/usr/bin/env python3
"""Writes s8_import.fig into this folder: a small .fig canvas (its own kiwi schema, then one message)
with layers the importer leaves out or empties, so that the import report of screen S8 has notes.

Usage: make-fig-fixture.py"""
import os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BUILT_IN = {"bool": -1, "byte": -2, "int": -3, "uint": -4, "float": -5, "string": -6}
# (kind, name, fields): enum fields are (name, value); struct fields (type, name); message fields
# (type, name, tag). A type ending in "[]" is an array.
SCHEMA = [
    ("enum", "MessageType", [("JOIN_START", 0), ("NODE_CHANGES", 1)]),
    ("enum", "NodeType", [("DOCUMENT", 1), ("CANVAS", 2), ("FRAME", 4), ("VECTOR", 6), ("RECTANGLE", 10),
                          ("INSTANCE", 16)]),
    ("enum", "PaintType", [("SOLID", 0)]),
    ("struct", "GUID", [("uint", "sessionID"), ("uint", "localID")]),
    ("struct", "Color", [("float", "r"), ("float", "g"), ("float", "b"), ("float", "a")]),
    ("struct", "Vector", [("float", "x"), ("float", "y")]),
    ("struct", "Matrix", [("float", n) for n in ("m00", "m01", "m02", "m10", "m11", "m12")]),
    ("struct", "ParentIndex", [("GUID", "guid"), ("string", "position")]),
    ("message", "Paint", [("PaintType", "type", 1), ("Color", "color", 2), ("float", "opacity", 3),
                          ("bool", "visible", 4)]),
    ("message", "SymbolData", [("GUID", "symbolID", 1)]),
    ("message", "NodeChange", [("GUID", "guid", 1), ("ParentIndex", "parentIndex", 3), ("NodeType", "type", 4),
                               ("string", "name", 5), ("bool", "visible", 6), ("float", "opacity", 8),
                               ("Vector", "size", 11), ("Matrix", "transform", 12),
                               ("Paint[]", "fillPaints", 38), ("SymbolData", "symbolData", 113)]),
    ("message", "Message", [("MessageType", "type", 1), ("uint", "sessionID", 2),
                            ("NodeChange[]", "nodeChanges", 4)]),
]
INDEX = {d[1]: i for i, d in enumerate(SCHEMA)}
KINDS = {"enum": 0, "struct": 1, "message": 2}


def varuint(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        out.append(b | (0x80 if v else 0))
        if not v:
            return bytes(out)


def varint(v):
    return varuint((v << 1) ^ (v >> 31) if v < 0 else v << 1)


def text(s):
    return s.encode() + b"\0"


def schema_bytes():
    out = bytearray(varuint(len(SCHEMA)))
    for kind, name, fields in SCHEMA:
        out += text(name) + bytes([KINDS[kind]]) + varuint(len(fields))
        for i, f in enumerate(fields):
            if kind == "enum":
                out += text(f[0]) + varint(0) + b"\0" + varuint(f[1])
                continue
            ftype, fname = f[0], f[1]
            array = ftype.endswith("[]")
            base = ftype[:-2] if array else ftype
            out += text(fname) + varint(BUILT_IN.get(base, INDEX.get(base, 0)))
            out += bytes([1 if array else 0]) + varuint(f[2] if kind == "message" else i)
    return bytes(out)


def value(ftype, v):
    if ftype.endswith("[]"):
        return varuint(len(v)) + b"".join(value(ftype[:-2], x) for x in v)
    if ftype == "bool":
        return bytes([1 if v else 0])
    if ftype == "uint":
        return varuint(v)
    if ftype == "string":
        return text(v)
    if ftype == "float":
        bits = struct.unpack("<I", struct.pack("<f", v))[0]
        if bits & 0x7F800000 == 0:
            return b"\0"
        return struct.pack("<I", ((bits << 9) | (bits >> 23)) & 0xFFFFFFFF)
    kind, _, fields = SCHEMA[INDEX[ftype]]
    if kind == "enum":
        return varuint(dict(fields)[v])
    if kind == "struct":
        return b"".join(value(t, v[n]) for t, n in fields)
    out = bytearray()
    for t, n, tag in fields:
        if n in v:
            out += varuint(tag) + value(t, v[n])
    return bytes(out) + b"\0"


def guid(local):
    return {"sessionID": 1, "localID": local}


def node(local, kind, name, parent=None, position="a", x=0, y=0, w=0, h=0, **more):
    n = {"guid": guid(local), "type": kind, "name": name, "visible": True, "opacity": 1.0}
    if parent is not None:
        n["parentIndex"] = {"guid": guid(parent), "position": position}
    if w or h:
        n["size"] = {"x": w, "y": h}
        n["transform"] = {"m00": 1.0, "m01": 0.0, "m02": x, "m10": 0.0, "m11": 1.0, "m12": y}
    n.update(more)
    return n


def solid(r, g, b):
    return {"type": "SOLID", "color": {"r": r, "g": g, "b": b, "a": 1.0}, "opacity": 1.0, "visible": True}


def main():
    nodes = [
        node(0, "DOCUMENT", "Document"),
        node(1, "CANVAS", "Page 1", 0),
        node(2, "FRAME", "Pricing card", 1, "a", 0, 0, 360, 240, fillPaints=[solid(1, 1, 1)]),
        node(3, "RECTANGLE", "Badge", 2, "a", 24, 24, 120, 32, fillPaints=[solid(0.12, 0.42, 0.94)]),
        # No geometry: imported empty.
        node(4, "VECTOR", "Logo outline", 2, "b", 24, 80, 64, 64, fillPaints=[solid(0.1, 0.1, 0.1)]),
        # Its main component lives in a library the file does not carry.
        node(5, "INSTANCE", "Button / Primary", 2, "c", 24, 176, 140, 40, symbolData={"symbolID": guid(90)}),
        # Only pages may stand under the document.
        node(6, "FRAME", "Loose frame", 0, "b", 0, 0, 100, 100),
    ]
    message = value("Message", {"type": "NODE_CHANGES", "sessionID": 1, "nodeChanges": nodes})

    def packed(b):
        z = zlib.compressobj(6, zlib.DEFLATED, -15)
        return z.compress(b) + z.flush()

    out = bytearray(b"fig-kiwi" + struct.pack("<I", 101))
    for chunk in (packed(schema_bytes()), packed(message)):
        out += struct.pack("<I", len(chunk)) + chunk
    with open(os.path.join(HERE, "s8_import.fig"), "wb") as f:
        f.write(out)
    print("wrote s8_import.fig")


if __name__ == "__main__":
    main()
