#!/usr/bin/env python3
"""Reads clear message frames from mirvo-probe with Python's plistlib.

The payload after the two type bytes must be a keyed archive that an
independent reader understands: $archiver, $top/root, and a dictionary of
the parameters that were sent.
"""
import base64
import json
import plistlib
import struct
import subprocess
import sys


def resolve(objects, value):
    if isinstance(value, plistlib.UID):
        value = objects[value.data]
    if value == "$null":
        return None
    if isinstance(value, dict) and "$class" in value:
        class_name = objects[value["$class"].data]["$classname"]
        if class_name in ("NSDictionary", "NSMutableDictionary"):
            keys = [resolve(objects, k) for k in value["NS.keys"]]
            vals = [resolve(objects, v) for v in value["NS.objects"]]
            return dict(zip(keys, vals))
        if class_name in ("NSArray", "NSMutableArray"):
            return [resolve(objects, v) for v in value["NS.objects"]]
        if class_name in ("NSString", "NSMutableString"):
            return value["NS.string"]
        if class_name in ("NSData", "NSMutableData"):
            return value["NS.data"]
        if class_name == "NSDate":
            return ("date", value["NS.time"])
        raise AssertionError("unexpected class " + class_name)
    return value


def probe(binary, requests):
    lines = "".join(json.dumps(r) + "\n" for r in requests)
    out = subprocess.run([binary], input=lines, capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def main():
    binary = sys.argv[1]
    params = {
        "name": "Checking \u20ac",
        "count": 42,
        "ratio": 0.5,
        "flag": True,
        "blob": {"$data": base64.b64encode(b"\x00\x01\xfe").decode()},
        "list": ["a", 2, {"inner": "x"}],
    }
    cases = [(7, None, params), (-1, "", {}), (300, None, None)]
    answers = probe(binary, [{"op": "frame.write", "type": t, "key": k, "params": p} for t, k, p in cases])
    failures = 0
    for (msg_type, _key, sent), answer in zip(cases, answers):
        try:
            assert answer["ok"], answer
            frame = base64.b64decode(answer["result"])
            version, flag, length = struct.unpack(">BBQ", frame[:10])
            assert version == 1 and flag == 0, (version, flag)
            assert length == len(frame) - 10, (length, len(frame))
            (read_type,) = struct.unpack(">h", frame[10:12])
            assert read_type == msg_type, read_type
            archive = plistlib.loads(frame[12:])
            assert archive["$archiver"] == "NSKeyedArchiver", archive.get("$archiver")
            root = resolve(archive["$objects"], archive["$top"]["root"])
            expected = dict(sent or {})
            if "blob" in expected:
                expected["blob"] = b"\x00\x01\xfe"
            assert root == expected, (root, expected)
        except AssertionError as error:
            failures += 1
            print("FAIL type %d: %s" % (msg_type, error))
    if failures:
        return 1
    print("%d frames read by plistlib" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
