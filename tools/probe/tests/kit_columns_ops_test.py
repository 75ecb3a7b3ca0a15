#!/usr/bin/env python3
"""Column layouts of the kit's remembering tables, through the probe.
Run as: kit_columns_ops_test.py <probe>."""
import base64
import sys

from probe_client import Checks, ask


def entry(identifier, width):
    return {"identifier": identifier, "width": width}


def main():
    probe = sys.argv[1]
    check = Checks()

    # The older form: a keyed archive; one of dictionaries reads like the list.
    [made] = ask(probe, [{"op": "archive.roundtrip", "plist": [entry("C", 55.5), entry("A", 65.0)]}])
    check("archive made", made.get("ok"))
    archived = {"$data": made["result"]["archive"]} if made.get("ok") else None
    damaged = {"$data": base64.b64encode(b"bplist00 not an archive").decode()}

    abc = ["A", "B", "C"]
    cases = [
        ("nothing stored", abc, None, [entry("A", 100.0), entry("B", 100.0), entry("C", 100.0)]),
        ("B then A", abc, [entry("B", 80.0), entry("A", 70)], [entry("B", 80.0), entry("A", 70.0)]),
        ("unknown entries take no place", abc, [entry("X", 1.0), entry("C", 30.0), entry("Z", 1.0), entry("A", 40.0)],
         [entry("C", 30.0), entry("A", 40.0)]),
        ("a repeated entry keeps the first", abc, [entry("B", 20.0), entry("B", 90.0)], [entry("B", 20.0)]),
        ("an entry without width", abc, [{"identifier": "B"}], [entry("B", 100.0)]),
        ("empty list hides all", abc, [], []),
        ("a string hides all", abc, "A", []),
        ("a dictionary hides all", abc, entry("A", 5.0), []),
        ("older archive", abc, archived, [entry("C", 55.5), entry("A", 65.0)]),
        ("damaged archive hides all", abc, damaged, []),
        ("no columns", [], [entry("A", 5.0)], []),
    ]
    requests = [{"op": "kit.columns", "columns": columns, "stored": stored} for _, columns, stored, _ in cases]
    for (name, _, _, expected), answer in zip(cases, ask(probe, requests)):
        check(name, answer.get("ok") and answer["result"] == {"visible": expected})

    absent, not_list, not_strings = ask(probe, [
        {"op": "kit.columns", "columns": ["A"]},
        {"op": "kit.columns", "columns": "A", "stored": None},
        {"op": "kit.columns", "columns": ["A", 3], "stored": None},
    ])
    check("stored absent", absent.get("ok") and absent["result"] == {"visible": [entry("A", 100.0)]})
    for name, answer in (("columns not a list", not_list), ("columns not strings", not_strings)):
        check(name, not answer.get("ok") and answer["error"]["domain"] == "MirvoProbe" and answer["error"]["code"] == 1)

    return check.report("kit columns ops")


if __name__ == "__main__":
    sys.exit(main())
