#!/usr/bin/env python3
"""Keyed archives written by mirvo-probe must be ordinary binary property
lists that Python's plistlib reads, with the object graph other keyed
unarchivers expect; and archives laid out by another writer must read back.
Run as: keyed_archive_plistlib_test.py <mirvo-probe>."""
import base64
import datetime
import decimal
import json
import os
import plistlib
import subprocess
import sys
import tempfile

REFERENCE_DATE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)


def ask(probe, requests):
    payload = "".join(json.dumps(r) + "\n" for r in requests).encode()
    done = subprocess.run([probe], input=payload, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"probe exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
    if len(answers) != len(requests):
        raise AssertionError(f"{len(requests)} requests, {len(answers)} answers")
    return answers


class Graph:
    """Follows the references of a keyed archive as an unarchiver would."""

    def __init__(self, archive, failures):
        self.objects = archive["$objects"]
        self.failures = failures

    def check(self, name, condition):
        if not condition:
            self.failures.append(name)

    def resolve(self, reference):
        self.check(f"{reference!r} is a UID", isinstance(reference, plistlib.UID))
        self.check(f"{reference!r} in range", reference.data < len(self.objects))
        entry = self.objects[reference.data]
        if entry == "$null":
            return None
        if not isinstance(entry, dict):
            return entry
        description = self.objects[entry["$class"].data]
        name = description["$classname"]
        chain = description["$classes"]
        self.check(f"{name} chain starts with itself", chain[0] == name)
        self.check(f"{name} chain ends with NSObject", chain[-1] == "NSObject")
        if name in ("NSDictionary", "NSMutableDictionary"):
            keys = [self.resolve(k) for k in entry["NS.keys"]]
            values = [self.resolve(v) for v in entry["NS.objects"]]
            return dict(zip(keys, values))
        if name in ("NSArray", "NSMutableArray"):
            return [self.resolve(v) for v in entry["NS.objects"]]
        if name in ("NSSet", "NSMutableSet"):
            return ("set", sorted(self.resolve(v) for v in entry["NS.objects"]))
        if name == "NSDate":
            return REFERENCE_DATE + datetime.timedelta(seconds=entry["NS.time"])
        if name == "NSDecimalNumber":
            words = entry["NS.mantissa"]
            mantissa = 0
            for i in reversed(range(entry["NS.length"])):
                mantissa = (mantissa << 16) | int.from_bytes(words[2 * i:2 * i + 2], "little")
            number = decimal.Decimal(mantissa).scaleb(entry["NS.exponent"])
            return -number if entry["NS.negative"] else number
        if name == "NSURL":
            self.check("URL without base", self.resolve(entry["NS.base"]) is None)
            return ("url", self.resolve(entry["NS.relative"]))
        self.failures.append(f"unexpected class {name}")
        return None


def main():
    probe = sys.argv[1]
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

    value = {
        "name": "Main Account",
        "count": 3,
        "ratio": 0.25,
        "flag": True,
        "when": {"$date": "2026-03-15T10:30:00.250Z"},
        "amount": {"$decimal": "-123.45"},
        "blob": {"$data": base64.b64encode(b"\x00\x01\xfe").decode()},
        "payees": {"$set": ["Shop", "Caf\u00e9"]},
        "ids": ["A-1", "B-2", "A-1"],
        "link": {"$url": "https://example.org/a%20b"},
        "nested": {"empty": [], "deeper": {"k": "v"}},
    }
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "settings.data")
        answer = ask(probe, [{"op": "archive.write", "value": value, "path": path}])[0]
        check("archive.write answers true", answer == {"ok": True, "result": True})
        with open(path, "rb") as f:
            raw = f.read()
        leftovers = sorted(os.listdir(folder))
        check("no temporary files left", leftovers == ["settings.data"])

    check("binary property list", raw.startswith(b"bplist00"))
    archive = plistlib.loads(raw)
    check("$archiver", archive.get("$archiver") == "NSKeyedArchiver")
    check("$version", archive.get("$version") == 100000)
    objects = archive.get("$objects", [])
    check("$objects starts with $null", objects[:1] == ["$null"])
    root = archive.get("$top", {}).get("root")
    check("$top root is a UID", isinstance(root, plistlib.UID))

    def walk(node):
        if isinstance(node, plistlib.UID):
            check(f"UID {node.data} in range", node.data < len(objects))
        elif isinstance(node, dict):
            for child in node.values():
                walk(child)
        elif isinstance(node, list):
            for child in node:
                walk(child)
    walk(archive)

    root_entry = objects[root.data]
    root_class = objects[root_entry["$class"].data]
    check("root is a mutable dictionary", root_class == {
        "$classname": "NSMutableDictionary", "$classes": ["NSMutableDictionary", "NSDictionary", "NSObject"]})
    check("strings are plain entries", "Main Account" in objects)
    check("equal strings stored once", objects.count("A-1") == 1)

    graph = Graph(archive, failures)
    decoded = graph.resolve(root)
    expected = {
        "name": "Main Account",
        "count": 3,
        "ratio": 0.25,
        "flag": True,
        "when": datetime.datetime(2026, 3, 15, 10, 30, 0, 250000, tzinfo=datetime.timezone.utc),
        "amount": decimal.Decimal("-123.45"),
        "blob": b"\x00\x01\xfe",
        "payees": ("set", ["Caf\u00e9", "Shop"]),
        "ids": ["A-1", "B-2", "A-1"],
        "link": ("url", "https://example.org/a%20b"),
        "nested": {"empty": [], "deeper": {"k": "v"}},
    }
    for key, want in expected.items():
        got = decoded.get(key) if isinstance(decoded, dict) else None
        if isinstance(want, datetime.datetime) and isinstance(got, datetime.datetime):
            check(f"value {key}", abs((got - want).total_seconds()) < 1e-6)
        else:
            check(f"value {key}: {got!r} != {want!r}", got == want)
    check("no extra keys", isinstance(decoded, dict) and set(decoded) == set(expected))
    check("flag is a boolean", decoded.get("flag") is True)
    check("count is an integer", type(decoded.get("count")) is int)

    # An archive laid out by another writer: root first, class descriptions
    # last, an immutable array inside a mutable dictionary.
    foreign = {
        "$archiver": "NSKeyedArchiver",
        "$version": 100000,
        "$top": {"root": plistlib.UID(1)},
        "$objects": [
            "$null",
            {"$class": plistlib.UID(7), "NS.keys": [plistlib.UID(2), plistlib.UID(3)],
             "NS.objects": [plistlib.UID(4), plistlib.UID(5)]},
            "ids", "when",
            {"$class": plistlib.UID(8), "NS.objects": [plistlib.UID(6), plistlib.UID(6)]},
            {"$class": plistlib.UID(9), "NS.time": 795263400.5},
            "ID-1",
            {"$classname": "NSMutableDictionary", "$classes": ["NSMutableDictionary", "NSDictionary", "NSObject"]},
            {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]},
            {"$classname": "NSDate", "$classes": ["NSDate", "NSObject"]},
        ],
    }
    data = base64.b64encode(plistlib.dumps(foreign, fmt=plistlib.FMT_BINARY)).decode()
    # XML has no UID element; references are written as {CF$UID: n}.
    def xml_form(node):
        if isinstance(node, plistlib.UID):
            return {"CF$UID": node.data}
        if isinstance(node, dict):
            return {k: xml_form(v) for k, v in node.items()}
        if isinstance(node, list):
            return [xml_form(v) for v in node]
        return node
    xml = base64.b64encode(plistlib.dumps(xml_form(foreign), fmt=plistlib.FMT_XML)).decode()
    allow = ["NSDictionary", "NSArray", "NSDate"]
    answers = ask(probe, [
        {"op": "archive.read", "data": data, "allow": allow},
        {"op": "archive.read", "data": xml, "allow": allow},
        {"op": "archive.read", "data": data, "allow": ["NSDictionary", "NSArray"]},
        {"op": "archive.read", "data": base64.b64encode(b"bplist00 broken").decode(), "allow": allow},
        {"op": "archive.read", "data": data},
        {"op": "archive.roundtrip", "plist": value},
    ])
    want = {"ids": ["ID-1", "ID-1"], "when": {"$date": "2026-03-15T10:30:00.500Z"}}
    check("foreign binary archive reads", answers[0] == {"ok": True, "result": want})
    check("foreign XML archive reads", answers[1] == {"ok": True, "result": want})
    refused = answers[2].get("error", {})
    check("disallowed class refused", answers[2].get("ok") is False and refused.get("domain") == "MirvoKeyedArchive"
          and refused.get("code") == 2)
    broken = answers[3].get("error", {})
    check("damaged archive refused", answers[3].get("ok") is False and broken.get("domain") == "MirvoKeyedArchive"
          and broken.get("code") == 1)
    check("missing allow list is malformed", answers[4].get("error", {}).get("domain") == "MirvoProbe")
    roundtrip = answers[5].get("result", {})
    check("roundtrip keeps the value", roundtrip.get("value") == value)
    check("roundtrip archive is plistlib-readable",
          plistlib.loads(base64.b64decode(roundtrip.get("archive", ""))).get("$archiver") == "NSKeyedArchiver")

    if failures:
        for failure in failures:
            print("FAIL:", failure)
        return 1
    print("keyed archives: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
