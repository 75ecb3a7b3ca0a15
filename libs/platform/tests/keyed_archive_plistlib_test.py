#!/usr/bin/env python3
"""Keyed archives written by mirvo-probe must be ordinary binary property
lists that Python's plistlib reads, with the object graph other keyed
unarchivers expect; and archives laid out by another writer must read back.
Run as: keyed_archive_plistlib_test.py <mirvo-probe>."""
import base64
import datetime
import decimal
import os
import plistlib
import sys
import tempfile

# The probe's own client, from the probe's tests in the same source tree.
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "probe", "tests"))
from probe_client import ask  # noqa: E402

REFERENCE_DATE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)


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


class PredicateGraph:
    """Reads a predicate archive as the platform's unarchiver would: by
    class name and key, checking each class chain on the way."""

    OPERATOR_CHAINS = {
        "NSComparisonPredicateOperator": ["NSPredicateOperator", "NSObject"],
        "NSEqualityPredicateOperator": ["NSPredicateOperator", "NSObject"],
        "NSInPredicateOperator": ["NSPredicateOperator", "NSObject"],
        "NSBetweenPredicateOperator": ["NSPredicateOperator", "NSObject"],
        "NSMatchingPredicateOperator": ["NSStringPredicateOperator", "NSPredicateOperator", "NSObject"],
        "NSSubstringPredicateOperator": ["NSStringPredicateOperator", "NSPredicateOperator", "NSObject"],
        "NSLikePredicateOperator": ["NSMatchingPredicateOperator", "NSStringPredicateOperator", "NSPredicateOperator",
                                    "NSObject"],
    }
    # The keys each operator family writes besides type and modifier.
    OPERATOR_KEYS = {
        "NSComparisonPredicateOperator": {"NSOptions", "NSVariant"},
        "NSEqualityPredicateOperator": {"NSOptions", "NSNegate"},
        "NSSubstringPredicateOperator": {"NSFlags", "NSPosition"},
        "NSBetweenPredicateOperator": set(),
    }

    def __init__(self, archive, failures):
        self.objects = archive["$objects"]
        self.root = archive["$top"]["root"]
        self.failures = failures

    def check(self, name, condition):
        if not condition:
            self.failures.append(name)

    def entry(self, reference):
        entry = self.objects[reference.data]
        description = self.objects[entry["$class"].data]
        return entry, description["$classname"], description["$classes"]

    def expression(self, reference):
        entry, name, chain = self.entry(reference)
        self.check(f"{name} is an NSExpression", chain[1:] in (["NSExpression", "NSObject"],
                                                              ["NSFunctionExpression", "NSExpression", "NSObject"]))
        kind = entry["NSExpressionType"]
        if name == "NSConstantValueExpression":
            self.check("constant type 0", kind == 0)
            if "NSConstantValue" not in entry:
                self.check("nil constant", self.objects[entry["NSConstantValueClassName"].data] == "$null")
                return ("constant", None)
            return ("constant", Graph({"$objects": self.objects}, self.failures).resolve(entry["NSConstantValue"]))
        if name == "NSVariableExpression":
            self.check("variable type 2", kind == 2)
            return ("variable", self.objects[entry["NSVariable"].data])
        if name == "NSSelfExpression":
            self.check("self type 1", kind == 1)
            return ("self",)
        if name == "NSKeyPathExpression":
            self.check("key path type 3", kind == 3)
            self.check("key path operand is SELF", self.expression(entry["NSOperand"]) == ("self",))
            selector = self.objects[entry["NSSelectorName"].data]
            arguments, array_name, _ = self.entry(entry["NSArguments"])
            self.check("key path arguments are an array", array_name in ("NSArray", "NSMutableArray"))
            self.check("one key path argument", len(arguments["NS.objects"]) == 1)
            specifier, specifier_name, _ = self.entry(arguments["NS.objects"][0])
            self.check("key path specifier", specifier_name == "NSKeyPathSpecifierExpression"
                       and specifier["NSExpressionType"] == 10)
            path = self.objects[specifier["NSKeyPath"].data]
            self.check(f"selector {selector} for {path}",
                       selector == ("valueForKeyPath:" if "." in path else "valueForKey:"))
            return ("keypath", path)
        if name == "NSAggregateExpression":
            self.check("aggregate type 14", kind == 14)
            collection, _, _ = self.entry(entry["NSCollection"])
            return ("aggregate", [self.expression(r) for r in collection["NS.objects"]])
        self.failures.append(f"unexpected expression class {name}")
        return None

    def predicate(self, reference=None):
        entry, name, chain = self.entry(reference or self.root)
        self.check(f"{name} is an NSPredicate", chain[1:] == ["NSPredicate", "NSObject"])
        if name in ("NSTruePredicate", "NSFalsePredicate"):
            return (name,)
        if name == "NSCompoundPredicate":
            members, _, _ = self.entry(entry["NSSubpredicates"])
            return ("compound", entry["NSCompoundPredicateType"], [self.predicate(r) for r in members["NS.objects"]])
        if name == "NSComparisonPredicate":
            op, op_name, op_chain = self.entry(entry["NSPredicateOperator"])
            self.check(f"{op_name} chain", op_chain[1:] == self.OPERATOR_CHAINS.get(op_name))
            extra = set(op) - {"$class", "NSOperatorType", "NSModifier"}
            self.check(f"{op_name} keys {extra}", extra == self.OPERATOR_KEYS.get(op_name, {"NSFlags"}))
            kind = op["NSOperatorType"]
            if op_name == "NSComparisonPredicateOperator":
                self.check("variant repeats the type", op["NSVariant"] == kind)
            if op_name == "NSEqualityPredicateOperator":
                self.check("negate for !=", op["NSNegate"] is (kind == 5))
            if op_name == "NSSubstringPredicateOperator":
                self.check("position", op["NSPosition"] == (0 if kind == 8 else 1))
            options = op.get("NSOptions", op.get("NSFlags", 0))
            return ("comparison", self.expression(entry["NSLeftExpression"]), op_name,
                    kind, op["NSModifier"], options, self.expression(entry["NSRightExpression"]))
        self.failures.append(f"unexpected predicate class {name}")
        return None


def check_predicates(probe, check, failures):
    answers = ask(probe, [
        {"op": "predicate.archive", "format": "fromCode LIKE[c] %@ && toCode LIKE[c] %@", "args": ["US*", "EUR"]},
        {"op": "predicate.archive", "format": "ANY transaction.lineItems.account IN $ACCOUNTS OR "
                                              "NOT (name ==[c,128] 'x' OR amount BETWEEN {1, 2.5}) OR TRUEPREDICATE"},
        {"op": "predicate.archive", "format": "payee BEGINSWITH[cd] 'Shop' AND memo ENDSWITH 'x' AND date != nil "
                                              "AND count >= 2 AND tags CONTAINS[c] 'a'"},
    ])
    for answer in answers:
        check("predicate.archive answers", answer.get("ok") is True)
        result = answer.get("result", {})
        check("archived predicate reads back", result.get("unarchived") == result.get("format"))
    first = plistlib.loads(base64.b64decode(answers[0]["result"]["archive"]))
    check("predicate archive is a keyed archive",
          first.get("$archiver") == "NSKeyedArchiver" and first.get("$version") == 100000)
    like = "NSLikePredicateOperator"
    check("LIKE[c] pair", PredicateGraph(first, failures).predicate() == (
        "compound", 1, [
            ("comparison", ("keypath", "fromCode"), like, 7, 0, 1, ("constant", "US*")),
            ("comparison", ("keypath", "toCode"), like, 7, 0, 1, ("constant", "EUR")),
        ]))
    second = plistlib.loads(base64.b64decode(answers[1]["result"]["archive"]))
    check("modifiers, options, NOT and aggregates", PredicateGraph(second, failures).predicate() == (
        "compound", 2, [
            ("comparison", ("keypath", "transaction.lineItems.account"), "NSInPredicateOperator", 10, 2, 0,
             ("variable", "ACCOUNTS")),
            ("compound", 0, [("compound", 2, [
                ("comparison", ("keypath", "name"), "NSEqualityPredicateOperator", 4, 0, 129, ("constant", "x")),
                ("comparison", ("keypath", "amount"), "NSBetweenPredicateOperator", 100, 0, 0,
                 ("aggregate", [("constant", 1), ("constant", decimal.Decimal("2.5"))])),
            ])]),
            ("NSTruePredicate",),
        ]))
    third = plistlib.loads(base64.b64decode(answers[2]["result"]["archive"]))
    substring = "NSSubstringPredicateOperator"
    check("substring, inequality, ordering and containment", PredicateGraph(third, failures).predicate() == (
        "compound", 1, [
            ("comparison", ("keypath", "payee"), substring, 8, 0, 3, ("constant", "Shop")),
            ("comparison", ("keypath", "memo"), substring, 9, 0, 0, ("constant", "x")),
            ("comparison", ("keypath", "date"), "NSEqualityPredicateOperator", 5, 0, 0, ("constant", None)),
            ("comparison", ("keypath", "count"), "NSComparisonPredicateOperator", 3, 0, 0, ("constant", 2)),
            ("comparison", ("keypath", "tags"), "NSInPredicateOperator", 99, 0, 1, ("constant", "a")),
        ]))

    # A predicate as another writer lays it out: the key path as
    # valueForKey: with a constant argument, an operator class of its own.
    def cls(name, *chain):
        return {"$classname": name, "$classes": [name, *chain]}
    U = plistlib.UID
    foreign = {
        "$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": U(1)},
        "$objects": [
            "$null",
            {"$class": U(11), "NSLeftExpression": U(2), "NSRightExpression": U(7), "NSPredicateOperator": U(9)},
            {"$class": U(12), "NSExpressionType": 3, "NSOperand": U(3), "NSSelectorName": U(4), "NSArguments": U(5)},
            {"$class": U(13), "NSExpressionType": 1},
            "valueForKey:",
            {"$class": U(14), "NS.objects": [U(6)]},
            {"$class": U(15), "NSExpressionType": 0, "NSConstantValue": U(8)},
            {"$class": U(15), "NSExpressionType": 0, "NSConstantValue": U(10)},
            "title",
            {"$class": U(16), "NSOperatorType": 8, "NSModifier": 0, "NSFlags": 3, "NSPosition": 0},
            "Shop",
            cls("NSComparisonPredicate", "NSPredicate", "NSObject"),
            cls("NSKeyPathExpression", "NSFunctionExpression", "NSExpression", "NSObject"),
            cls("NSSelfExpression", "NSExpression", "NSObject"),
            cls("NSArray", "NSObject"),
            cls("NSConstantValueExpression", "NSExpression", "NSObject"),
            cls("NSSubstringPredicateOperator", "NSStringPredicateOperator", "NSPredicateOperator", "NSObject"),
        ],
    }
    data = base64.b64encode(plistlib.dumps(foreign, fmt=plistlib.FMT_BINARY)).decode()
    foreign["$objects"][9]["NSOperatorType"] = 11
    custom = base64.b64encode(plistlib.dumps(foreign, fmt=plistlib.FMT_BINARY)).decode()
    answers = ask(probe, [
        {"op": "predicate.unarchive", "data": data},
        {"op": "predicate.unarchive", "data": custom},
        {"op": "archive.read", "data": data, "allow": ["NSDictionary", "NSArray"]},
    ])
    check("foreign predicate reads", answers[0] == {"ok": True, "result": {"format": 'title BEGINSWITH[cd] "Shop"'}})
    refused = answers[1].get("error", {})
    check("custom operator refused", answers[1].get("ok") is False and refused.get("domain") == "MirvoKeyedArchive"
          and refused.get("code") == 6)
    check("predicate outside the allow list refused", answers[2].get("error", {}).get("code") == 2)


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

    check_predicates(probe, check, failures)

    if failures:
        for failure in failures:
            print("FAIL:", failure)
        return 1
    print("keyed archives: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
