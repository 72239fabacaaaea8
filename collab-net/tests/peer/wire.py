#!/usr/bin/python3
"""An encoder and decoder of the live-session wire, written from its description, as a test oracle.

A frame is the version byte 1 and one message: LEB128 varints (u32 at most 5 bytes, u64 at most 10),
f64 little-endian, bool and option tags as one byte 0 or 1, texts and byte strings with a varint length,
lists with a varint count, enumerations as their variant index (a u32 varint) and then the variant's
content, JSON values as compact JSON text.

Values: a record is a dict of its fields; an enumeration value is a pair (variant name, content), the
content None for a unit variant, the one value, or a dict of the fields.

  wire.py roundtrip          lines "client HEX" / "server HEX" in, each decoded and encoded again out
  wire.py generate N SEED    N random messages, one "kind HEX" line each
  wire.py check A B          decodes the frames of both files line by line and compares the values
"""
import json
import math
import random
import struct
import sys

U32, U64, F64, BOOL, TEXT, BYTES, JSON = "u32", "u64", "f64", "bool", "text", "bytes", "json"


def opt(t):
    return ("opt", t)


def lst(t):
    return ("list", t)


def tup(*ts):
    return ("tuple",) + ts


def rec(name):
    return ("rec", name)


def enum(name):
    return ("enum", name)


NODE_ID = U64
RECORDS = {
    "Presence": [("cursor", opt(tup(NODE_ID, F64, F64))), ("selection", opt(lst(NODE_ID))),
                 ("viewport", opt(tup(NODE_ID, F64, F64, F64, F64))), ("editing_text", opt(rec("EditingText")))],
    "EditingText": [("node", NODE_ID), ("caret", U64), ("selection", opt(tup(U64, U64)))],
    "Peer": [("client_id", U32), ("name", TEXT), ("color", TEXT)],
    "Signal": [("kind", TEXT), ("text", TEXT)],
    "Resume": [("session", U64), ("client_id", U32), ("seq", U64)],
    "Accepted": [("seq", U64), ("author", U32), ("batch_id", U64), ("changes", lst(enum("ChangeOp")))],
    "Processed": [("last_batch", U64), ("refused", lst(U64))],
    "HostInfo": [("open", BOOL), ("operator", TEXT), ("terms", TEXT), ("idle_secs", U64), ("max_file_mb", U64),
                 ("expires", opt(U64))],
    "FileInfo": [("id", TEXT), ("name", TEXT), ("created", U64), ("updated", U64), ("seq", U64), ("bytes", U64),
                 ("people", U32)],
    "LinkInfo": [("id", TEXT), ("file", TEXT), ("access", enum("Access")), ("label", TEXT), ("created", U64)],
    "NewLink": [("link", rec("LinkInfo")), ("token", TEXT)],
    "FileRow": [("info", rec("FileInfo")), ("opened", U64), ("expires", opt(U64)), ("open", BOOL), ("ip", TEXT),
                ("reports", U32)],
    "ReportInfo": [("at", U64), ("file", TEXT), ("name", TEXT), ("link", TEXT), ("ip", TEXT), ("reason", TEXT)],
    "OwnedFile": [("name", TEXT), ("links", lst(TEXT)), ("expires", opt(U64))],
    "Usage": [("file", TEXT), ("components", lst(tup(NODE_ID, U32)))],
    "FileUsage": [("usage", rec("Usage")), ("updated", U64)],
    "PluginEntry": [("id", TEXT), ("name", TEXT), ("version", TEXT), ("description", TEXT), ("author", TEXT),
                    ("api", U32), ("access", TEXT), ("commands", lst(TEXT)), ("widget", BOOL), ("bytes", U64),
                    ("sha256", TEXT), ("published", U64), ("versions", lst(TEXT))],
}

NODE_PROPS = 44
DOC_PROPS = 15
ENUMS = {
    "Access": [("Edit", None), ("View", None)],
    "NodeProp": [("P%d" % i, None) for i in range(NODE_PROPS)],
    "DocProp": [("D%d" % i, None) for i in range(DOC_PROPS)],
    "EntryKind": [("Style", TEXT), ("Comment", U64), ("Collection", TEXT), ("Variable", TEXT),
                  ("DevSnapshot", NODE_ID), ("Image", TEXT)],
    "ChangeOp": [
        ("Create", [("id", NODE_ID), ("kind", JSON), ("parent", opt(NODE_ID)), ("position", TEXT),
                    ("props", lst(tup(enum("NodeProp"), JSON)))]),
        ("Set", [("id", NODE_ID), ("prop", enum("NodeProp")), ("value", JSON)]),
        ("Delete", [("id", NODE_ID)]),
        ("SetDoc", [("prop", enum("DocProp")), ("value", JSON)]),
        ("Put", [("entry", enum("EntryKind")), ("value", JSON)]),
        ("Remove", [("entry", enum("EntryKind"))]),
    ],
    "CatchUp": [("Snapshot", lst(enum("ChangeOp"))), ("Delta", lst(rec("Accepted")))],
    "ManageAction": [
        ("Publish", [("name", TEXT), ("document", lst(enum("ChangeOp")))]), ("Files", None),
        ("Links", [("file", TEXT)]), ("CreateLink", [("file", TEXT), ("access", enum("Access")), ("label", TEXT)]),
        ("Revoke", [("file", TEXT), ("link", TEXT)]), ("Remove", [("file", TEXT)]),
        ("Rename", [("file", TEXT), ("name", TEXT)]), ("Listing", None), ("Reports", None), ("Block", TEXT),
        ("Unblock", TEXT), ("Blocked", None), ("Code", [("file", TEXT), ("token", TEXT)]),
        ("Owned", [("files", lst(tup(TEXT, TEXT)))]), ("RemovePerson", [("file", TEXT), ("client", U32)]),
    ],
    "LibraryRequest": [("Fetch", [("version", opt(U64)), ("usage", opt(rec("Usage")))]),
                       ("Publish", [("archive", BYTES)]), ("Usage", None)],
    "DirectoryRequest": [("List", [("query", TEXT)]), ("Fetch", [("id", TEXT), ("version", opt(TEXT))]),
                         ("Publish", [("bundle", BYTES)]), ("Unpublish", [("id", TEXT), ("version", opt(TEXT))])],
    "ClientMessage": [
        ("Join", [("protocol", U32), ("file", TEXT), ("token", TEXT), ("name", TEXT), ("color", TEXT),
                  ("client", TEXT), ("resume", opt(rec("Resume")))]),
        ("Changes", [("base", U64), ("batch_id", U64), ("changes", lst(enum("ChangeOp")))]),
        ("Presence", rec("Presence")), ("Mark", U64), ("Ping", None),
        ("OpenManage", [("protocol", U32), ("key", TEXT), ("client", TEXT)]), ("Manage", enum("ManageAction")),
        ("OpenLibrary", [("protocol", U32), ("file", TEXT), ("token", TEXT), ("client", TEXT)]),
        ("Library", enum("LibraryRequest")), ("Signal", rec("Signal")),
        ("OpenDirectory", [("protocol", U32), ("key", TEXT), ("client", TEXT)]),
        ("Directory", enum("DirectoryRequest")),
        ("OpenOwner", [("protocol", U32), ("client", TEXT), ("file", TEXT), ("owner", TEXT)]),
        ("Report", [("reason", TEXT)]), ("Resolve", [("protocol", U32), ("client", TEXT), ("code", TEXT)]),
    ],
    "ManageReply": [
        ("Ready", None), ("Published", [("file", rec("FileInfo")), ("edit", rec("NewLink")), ("view", rec("NewLink"))]),
        ("Files", lst(rec("FileInfo"))), ("Links", lst(rec("LinkInfo"))), ("Link", rec("NewLink")), ("Done", None),
        ("Failed", [("reason", TEXT)]),
        ("Hosted", [("file", rec("FileInfo")), ("edit", rec("NewLink")), ("view", rec("NewLink")), ("owner", TEXT),
                    ("expires", opt(U64))]),
        ("Listing", lst(rec("FileRow"))), ("Reports", lst(rec("ReportInfo"))), ("Blocked", lst(TEXT)),
        ("Code", [("code", TEXT)]), ("Owned", lst(opt(rec("OwnedFile")))),
    ],
    "LibraryReply": [("Ready", [("access", enum("Access"))]), ("Library", [("version", U64), ("archive", BYTES)]),
                     ("Unchanged", [("version", U64)]), ("Empty", None), ("Published", [("version", U64)]),
                     ("Usage", lst(rec("FileUsage"))), ("Failed", [("reason", TEXT)])],
    "DirectoryReply": [("Ready", [("publisher", BOOL)]), ("List", lst(rec("PluginEntry"))),
                       ("Bundle", [("entry", rec("PluginEntry")), ("bundle", BYTES)]), ("Published", rec("PluginEntry")),
                       ("Removed", lst(TEXT)), ("Failed", [("reason", TEXT)])],
    "ServerMessage": [
        ("Welcome", [("session", U64), ("client_id", U32), ("seq", U64), ("catch_up", enum("CatchUp")),
                     ("processed", rec("Processed")), ("peers", lst(rec("Peer"))), ("access", enum("Access"))]),
        ("Changes", rec("Accepted")), ("Reject", [("batch_id", U64), ("reason", TEXT), ("fixes", lst(enum("ChangeOp")))]),
        ("Presence", [("client_id", U32), ("presence", rec("Presence"))]), ("PeerJoined", rec("Peer")),
        ("PeerLeft", [("client_id", U32)]), ("Refused", [("reason", TEXT)]), ("Pong", None),
        ("Admin", enum("ManageReply")), ("Library", enum("LibraryReply")),
        ("Signal", [("client_id", U32), ("signal", rec("Signal"))]), ("Plugins", enum("DirectoryReply")),
        ("Hosting", rec("HostInfo")), ("Reported", [("error", opt(TEXT))]), ("Resolved", [("file", TEXT), ("token", TEXT)]),
    ],
}


class Fail(Exception):
    pass


# ---- Encoding

def put_varint(out, v):
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)


def compact_json(v):
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        if not math.isfinite(v):
            return "null"
        r = repr(v)
        return r if ("." in r or "e" in r or "n" in r) else r + ".0"
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=False)
    if isinstance(v, list):
        return "[" + ",".join(compact_json(x) for x in v) + "]"
    return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + compact_json(v[k])
                          for k in sorted(v, key=lambda k: k.encode())) + "}"


def encode(out, t, v):
    if t in (U32, U64):
        put_varint(out, v)
    elif t == F64:
        out += struct.pack("<d", v)
    elif t == BOOL:
        out.append(1 if v else 0)
    elif t == TEXT:
        b = v.encode()
        put_varint(out, len(b))
        out += b
    elif t == BYTES:
        put_varint(out, len(v))
        out += v
    elif t == JSON:
        encode(out, TEXT, compact_json(v))
    elif t[0] == "opt":
        out.append(0 if v is None else 1)
        if v is not None:
            encode(out, t[1], v)
    elif t[0] == "list":
        put_varint(out, len(v))
        for x in v:
            encode(out, t[1], x)
    elif t[0] == "tuple":
        for sub, x in zip(t[1:], v):
            encode(out, sub, x)
    elif t[0] == "rec":
        for name, sub in RECORDS[t[1]]:
            encode(out, sub, v[name])
    elif t[0] == "enum":
        variants = ENUMS[t[1]]
        index = [n for n, _ in variants].index(v[0])
        put_varint(out, index)
        content = variants[index][1]
        if content is None:
            pass
        elif isinstance(content, list):
            for name, sub in content:
                encode(out, sub, v[1][name])
        else:
            encode(out, content, v[1])


def encode_frame(kind, message):
    out = bytearray([1])
    encode(out, enum("ClientMessage" if kind == "client" else "ServerMessage"), message)
    return bytes(out)


# ---- Decoding

class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def byte(self):
        if self.at >= len(self.data):
            raise Fail("Hit the end of buffer, expected more data")
        self.at += 1
        return self.data[self.at - 1]

    def take(self, n):
        if n > len(self.data) - self.at:
            raise Fail("Hit the end of buffer, expected more data")
        self.at += n
        return self.data[self.at - n:self.at]

    def varint(self, max_bytes):
        v = 0
        for i in range(max_bytes):
            b = self.byte()
            if i == max_bytes - 1 and b > (0x0F if max_bytes == 5 else 0x01):
                raise Fail("varint")
            v |= (b & 0x7F) << (7 * i)
            if not b & 0x80:
                return v
        raise Fail("varint")


def decode(r, t):
    if t == U32:
        return r.varint(5)
    if t == U64:
        return r.varint(10)
    if t == F64:
        return struct.unpack("<d", r.take(8))[0]
    if t == BOOL:
        b = r.byte()
        if b > 1:
            raise Fail("Found a bool that wasn't 0 or 1")
        return b == 1
    if t == TEXT:
        try:
            return r.take(r.varint(10)).decode()
        except UnicodeDecodeError:
            raise Fail("Tried to parse invalid utf-8")
    if t == BYTES:
        return bytes(r.take(r.varint(10)))
    if t == JSON:
        text = decode(r, TEXT)
        try:
            return json.loads(text)
        except ValueError:
            raise Fail("deserialization failed")
    if t[0] == "opt":
        tag = r.byte()
        if tag > 1:
            raise Fail("Found an Option discriminant that wasn't 0 or 1")
        return decode(r, t[1]) if tag == 1 else None
    if t[0] == "list":
        return [decode(r, t[1]) for _ in range(r.varint(10))]
    if t[0] == "tuple":
        return tuple(decode(r, sub) for sub in t[1:])
    if t[0] == "rec":
        return {name: decode(r, sub) for name, sub in RECORDS[t[1]]}
    variants = ENUMS[t[1]]
    index = r.varint(5)
    if index >= len(variants):
        raise Fail("deserialization failed")
    name, content = variants[index]
    if content is None:
        return (name, None)
    if isinstance(content, list):
        return (name, {n: decode(r, sub) for n, sub in content})
    return (name, decode(r, content))


def decode_frame(kind, frame):
    if not frame:
        raise Fail("empty message")
    if frame[0] != 1:
        raise Fail("wire version %d, expected 1" % frame[0])
    r = Reader(frame[1:])
    m = decode(r, enum("ClientMessage" if kind == "client" else "ServerMessage"))
    if r.at != len(r.data):
        raise Fail("%d bytes after the message" % (len(r.data) - r.at))
    return m


# ---- Random values

def random_value(rng, t, depth=0):
    if t == U32:
        return rng.choice([0, 1, 127, 128, 300, 2 ** 32 - 1, rng.randrange(2 ** 32)])
    if t == U64:
        return rng.choice([0, 5, 2 ** 32 + 1, 2 ** 64 - 1, rng.randrange(2 ** 64)])
    if t == F64:
        return rng.choice([0.0, -0.0, 0.5, -2.25, 1e300, rng.uniform(-1e6, 1e6)])
    if t == BOOL:
        return rng.random() < 0.5
    if t == TEXT:
        return rng.choice(["", "a", "Ünïcode ✓", 'q"\\', "line\nbreak", "x" * rng.randrange(40)])
    if t == BYTES:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(20)))
    if t == JSON:
        return rng.choice([None, True, 1, -7, 0.5, 1e-7, "s\u0001", [1, [2.5, "x"]], {"b": 1, "a": [None]}])
    if t[0] == "opt":
        return None if rng.random() < 0.4 else random_value(rng, t[1], depth + 1)
    if t[0] == "list":
        n = 0 if depth > 3 else rng.randrange(4)
        return [random_value(rng, t[1], depth + 1) for _ in range(n)]
    if t[0] == "tuple":
        return tuple(random_value(rng, sub, depth + 1) for sub in t[1:])
    if t[0] == "rec":
        return {name: random_value(rng, sub, depth + 1) for name, sub in RECORDS[t[1]]}
    name, content = rng.choice(ENUMS[t[1]])
    if content is None:
        return (name, None)
    if isinstance(content, list):
        return (name, {n: random_value(rng, sub, depth + 1) for n, sub in content})
    return (name, random_value(rng, content, depth + 1))


def same(a, b):
    """Values compare with floats by their bits, so that -0.0 and NaN are checked too."""
    if isinstance(a, float) and isinstance(b, float):
        return struct.pack("<d", a) == struct.pack("<d", b)
    if type(a) is not type(b):
        return False
    if isinstance(a, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def read_lines(path):
    with open(path) as f:
        return [line.split() for line in f if line.strip()]


def main():
    command = sys.argv[1]
    if command == "roundtrip":
        for line in sys.stdin:
            if not line.strip():
                continue
            kind, frame = line.split()
            try:
                print(kind, encode_frame(kind, decode_frame(kind, bytes.fromhex(frame))).hex())
            except Fail as e:
                print(kind, "fail:" + str(e).replace(" ", "_"))
    elif command == "generate":
        rng = random.Random(int(sys.argv[3]))
        for _ in range(int(sys.argv[2])):
            kind = rng.choice(["client", "server"])
            message = random_value(rng, enum("ClientMessage" if kind == "client" else "ServerMessage"))
            print(kind, encode_frame(kind, message).hex())
    elif command == "check":
        ours, theirs = read_lines(sys.argv[2]), read_lines(sys.argv[3])
        equal = 0
        for (kind, a), (_, b) in zip(ours, theirs):
            try:
                if same(decode_frame(kind, bytes.fromhex(a)), decode_frame(kind, bytes.fromhex(b))):
                    equal += 1
            except Fail:
                pass
        print("equal %d of %d" % (equal, len(ours)))


if __name__ == "__main__":
    main()
