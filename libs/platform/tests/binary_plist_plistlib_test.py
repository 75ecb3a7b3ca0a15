#!/usr/bin/env python3
"""Binary property lists written by our writer must read in Python's
plistlib as the values they were written from, with a well-formed trailer,
the narrowest offsets and references, and equal plain values stored once.
Run as: binary_plist_plistlib_test.py <platform_bplist_emit>."""
import base64
import datetime
import json
import math
import plistlib
import random
import struct
import subprocess
import sys

UNIX_EPOCH = datetime.datetime(1970, 1, 1)
REFERENCE_MS = 978307200000  # 2001-01-01 in milliseconds since 1970


class Date:
    """A date as milliseconds since 1970 UTC, which plistlib gives as a naive datetime."""

    def __init__(self, ms):
        self.ms = ms

    def expected(self):
        return UNIX_EPOCH + datetime.timedelta(milliseconds=self.ms)


def to_json(value):
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        return {"$int": str(value)}
    if isinstance(value, float):
        if math.isnan(value):
            return {"$real": "nan"}
        if math.isinf(value):
            return {"$real": "inf" if value > 0 else "-inf"}
        if value == 0 and math.copysign(1, value) < 0:
            return {"$real": "-0"}
        return {"$real": value}
    if isinstance(value, str):
        return value
    if isinstance(value, bytes):
        return {"$data": base64.b64encode(value).decode()}
    if isinstance(value, Date):
        return {"$date": value.ms}
    if isinstance(value, plistlib.UID):
        return {"$uid": str(value.data)}
    if isinstance(value, list):
        return [to_json(v) for v in value]
    if isinstance(value, dict):
        return {k: to_json(v) for k, v in value.items()}
    raise TypeError(value)


def expected(value):
    if isinstance(value, Date):
        return value.expected()
    if isinstance(value, list):
        return [expected(v) for v in value]
    if isinstance(value, dict):
        return {k: expected(v) for k, v in value.items()}
    return value


def same(a, b):
    """Equality that tells 1, 1.0 and True apart and -0.0 from 0.0, with NaN equal to itself."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack(">d", a) == struct.pack(">d", b) or (math.isnan(a) and math.isnan(b))
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def leaf_key(value):
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("int", value)
    if isinstance(value, float):
        return ("real", struct.pack(">d", value))
    if isinstance(value, Date):
        return ("date", value.ms)
    if isinstance(value, plistlib.UID):
        return ("uid", value.data)
    return (type(value).__name__, value)


def object_count(value):
    """Containers each once, equal plain values (dictionary keys included) once."""
    leaves = set()
    containers = 0
    stack = [value]
    while stack:
        node = stack.pop()
        if isinstance(node, list):
            containers += 1
            stack.extend(node)
        elif isinstance(node, dict):
            containers += 1
            stack.extend(node.keys())
            stack.extend(node.values())
        else:
            leaves.add(leaf_key(node))
    return containers + len(leaves)


def width(number):
    return 1 if number <= 0xFF else 2 if number <= 0xFFFF else 4 if number <= 0xFFFFFFFF else 8


def emit(program, requests):
    payload = "".join(json.dumps(r) + "\n" for r in requests).encode()
    done = subprocess.run([program], input=payload, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"emitter exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
    if len(answers) != len(requests):
        raise AssertionError(f"{len(requests)} requests, {len(answers)} answers")
    return answers


def random_value(rng, depth):
    kind = rng.randrange(8 if depth > 3 else 10)
    if kind == 0:
        number = rng.getrandbits(rng.randrange(1, 64))
        return -number if rng.random() < 0.3 else number
    if kind == 1:
        return rng.choice([rng.uniform(-1e6, 1e6), rng.random() * 10 ** rng.randrange(-300, 300), 0.5, -0.0])
    if kind == 2:
        return rng.random() < 0.5
    if kind == 3:
        return random_text(rng, 20)
    if kind == 4:
        return bytes(rng.getrandbits(8) for _ in range(rng.randrange(40)))
    if kind == 5:
        # 1935 to 2065, milliseconds
        return Date(REFERENCE_MS + rng.randrange(-2_082_000_000_000, 2_020_000_000_000))
    if kind == 6:
        return plistlib.UID(rng.getrandbits(rng.randrange(1, 32)))
    if kind == 7:
        return "shared"
    if kind == 8:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(20))]
    # Keys cannot hold NUL characters.
    return {random_text(rng, 6, ""): random_value(rng, depth + 1)
            for _ in range(rng.randrange(20))}


def random_text(rng, longest, extra="\u0000"):
    alphabet = "abcXYZ 019~\u00e9\u00df\u65e5\U0001F600" + extra
    return "".join(rng.choice(alphabet) for _ in range(rng.randrange(longest)))


def main():
    program = sys.argv[1]
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

    cases = []
    for number in (0, 1, 14, 15, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1, -1, -256, -2**31, -2**63):
        cases.append((f"integer {number}", number))
    for real in (0.0, -0.0, 0.1, 1e300, 5e-324, float("inf"), float("-inf"), float("nan")):
        cases.append((f"real {real!r}", real))
    cases += [
        ("true", True), ("false", False),
        ("empty string", ""), ("ascii", "Main Account"), ("latin-1", "Caf\u00e9"),
        ("astral", "\U0001F600 and \u65e5\u672c"), ("NUL inside", "a\u0000b"),
        ("empty data", b""), ("data", bytes(range(256))),
        ("reference date", Date(REFERENCE_MS)), ("second before it", Date(REFERENCE_MS - 250)),
        ("old date", Date(REFERENCE_MS - 331_776_000_750)), ("date", Date(1_773_570_600_250)),
        ("earliest date", Date(REFERENCE_MS - 2**31 * 1000)), ("latest date", Date(REFERENCE_MS + (2**31 - 1) * 1000)),
        ("uids", [plistlib.UID(n) for n in (0, 255, 256, 65535, 65536, 2**32 - 1)]),
        ("empty list", []), ("empty dict", {}),
        ("equal values", ["x", "x", 1, 1, 1.0, True, b"x", b"x", plistlib.UID(1), plistlib.UID(1), "1"]),
        ("key is a value", {"k": "k", "\u00e9": ["\u00e9"]}),
    ]
    for count in (14, 15, 16, 255, 256, 65536):
        cases.append((f"list of {count}", [n * 1000 for n in range(count)]))
        cases.append((f"dict of {count}", {f"k{n}": n for n in range(count)}))
        cases.append((f"ascii string of {count}", "x" * count))
        cases.append((f"utf-16 string of {count}", "\u00e9" * count))
        cases.append((f"data of {count}", b"d" * count))
    cases.append(("offsets past 65535", [b"d" * 70000, True]))
    rng = random.Random(20260315)
    for n in range(300):
        cases.append((f"random {n}", [random_value(rng, 0) for _ in range(3)]))

    forced = ("eight-byte widths", {"a": [1, "b", 2.5]})
    requests = [{"value": to_json(value)} for _, value in cases]
    requests.append({"value": to_json(forced[1]), "minOffsetSize": 8, "minRefSize": 8})
    refusals = [
        ("nil", None),
        ("integer above 2^63-1", {"$uint": str(2**63)}),
        ("uid above 2^32-1", {"$uid": str(2**32)}),
        ("key with NUL", {"a\u0000": 1}),
        ("date after 32-bit seconds", {"$date": REFERENCE_MS + 2**31 * 1000}),
    ]
    requests += [{"value": value} for _, value in refusals]
    answers = emit(program, requests)

    for (name, value), answer in zip(cases + [forced], answers):
        if not answer.get("ok"):
            failures.append(f"{name}: not written: {answer.get('error')}")
            continue
        raw = base64.b64decode(answer["plist"])
        check(f"{name}: reads back through our reader", answer.get("readsBack") is True)
        try:
            decoded = plistlib.loads(raw, fmt=plistlib.FMT_BINARY)
        except Exception as error:  # any failure to parse is a finding
            failures.append(f"{name}: plistlib refused it: {error!r}")
            continue
        check(f"{name}: plistlib reads {decoded!r:.200}", same(decoded, expected(value)))

        check(f"{name}: header", raw[:8] == b"bplist00")
        offset_size, ref_size, count, top, table = struct.unpack(">6xBBQQQ", raw[-32:])
        check(f"{name}: top object first", top == 0)
        check(f"{name}: table fills the file", table + count * offset_size + 32 == len(raw))
        check(f"{name}: {count} objects, equal values once", count == object_count(value))
        offsets = [int.from_bytes(raw[table + i * offset_size:table + (i + 1) * offset_size], "big")
                   for i in range(count)]
        check(f"{name}: offsets rise from the header", offsets[0] == 8 and offsets == sorted(set(offsets)))
        if name == forced[0]:
            check(f"{name}: widths asked for", (offset_size, ref_size) == (8, 8))
        else:
            check(f"{name}: narrowest references", ref_size == width(count - 1))
            check(f"{name}: narrowest offsets", offset_size == width(offsets[-1]))

    for (name, _), answer in zip(refusals, answers[len(cases) + 1:]):
        check(f"{name} refused", answer.get("ok") is False and answer.get("error"))

    if failures:
        for failure in failures[:50]:
            print("FAIL:", failure)
        print(f"{len(failures)} failures")
        return 1
    print(f"binary property lists: {len(cases) + 1} values read by plistlib as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
