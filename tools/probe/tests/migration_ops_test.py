#!/usr/bin/env python3
"""Document migration through the probe: every case of testdata/migration is
written as an older store, converted, dumped and compared with its
expected.json (objects, group files, repair log); the conversion's answers
without a conversion, its errors, the password road, the predicate of old
rules, and the numbered repairs at open.
Run as: migration_ops_test.py <probe> <testdata/migration>."""
import fnmatch
import hashlib
import json
import os
import plistlib
import sqlite3
import sys
import tempfile

from probe_client import Checks, ask

check = Checks()


def sha(path):
    digest = hashlib.sha256()
    for root, _, files in sorted(os.walk(path)):
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                digest.update(name.encode() + f.read())
    return digest.hexdigest()


def matches(expected, actual):
    if isinstance(expected, str) and "*" in expected:
        return isinstance(actual, str) and fnmatch.fnmatch(actual, expected)
    return expected == actual


def row_matches(expected, row):
    return all(key in row and matches(value, row[key]) for key, value in expected.items())


def compare_case(name, expected, dump, issues):
    for entity, rows in expected.get("objects", {}).items():
        actual = list(dump.get(entity, []))
        check(f"{name}: {entity} has {len(rows)} objects (has {len(actual)})", len(actual) == len(rows))
        for row in rows:
            found = next((a for a in actual if row_matches(row, a)), None)
            check(f"{name}: {entity} {row} (objects: {actual})", found is not None)
            if found is not None:
                actual.remove(found)
    for entity, count in expected.get("counts", {}).items():
        check(f"{name}: {count} {entity}", len(dump.get(entity, [])) == count)
    for group, names in expected.get("files", {}).items():
        have = sorted(dump["files"].get(group, []))
        left = list(have)
        for pattern in names:
            hit = next((a for a in left if matches(pattern, a)), None)
            if hit is not None:
                left.remove(hit)
        check(f"{name}: files of {group} {have}", len(have) == len(names) and not left)
    if "issues" in expected:
        check(f"{name}: issues {issues}", issues == expected["issues"])


def run_cases(probe, data, tmp):
    for name in sorted(os.listdir(data)):
        folder = os.path.join(data, name)
        if not os.path.isdir(folder):
            continue
        description = json.load(open(os.path.join(folder, "description.json")))
        expected = json.load(open(os.path.join(folder, "expected.json")))
        old = os.path.join(tmp, name + ".old")
        new = os.path.join(tmp, name + ".mirvo")
        entities = sorted(set(expected.get("objects", {})) | set(expected.get("counts", {})))
        written, needed, converted = ask(probe, [
            {"op": "legacy.writeStore", "path": old, **description},
            {"op": "migration.needed", "path": old},
            {"op": "migration.convert", "source": old, "savePath": new, "password": None, "log": os.path.join(tmp, name + ".txt")}])
        check(f"{name}: written {written}", written.get("ok"))
        before = sha(old)
        check(f"{name}: needs converting", needed.get("result") == {"needed": True})
        check(f"{name}: converted {converted}", converted.get("ok") and converted["result"]["passwordNeeded"] is False)
        if not converted.get("ok"):
            continue
        dumped, again, level = ask(probe, [
            {"op": "doc.dump", "path": new, "password": None, "entities": entities},
            {"op": "migration.needed", "path": new},
            {"op": "doc.fixupDatabase", "path": new, "password": None}])
        check(f"{name}: dumped {dumped.get('error')}", dumped.get("ok"))
        if dumped.get("ok"):
            compare_case(name, expected, dumped["result"], converted["result"]["issues"])
        check(f"{name}: the converted document needs no conversion", again.get("result") == {"needed": False})
        check(f"{name}: the converted document is at level 3 {level}",
              level.get("result", {}).get("levelBefore") == 3 and level["result"]["ran"] is False)
        log = open(os.path.join(tmp, name + ".txt"), encoding="utf-8").read()
        check(f"{name}: the log holds each message and a blank line",
              log == "".join(i["message"] + "\n\n" for i in converted["result"]["issues"]))
        check(f"{name}: the older document is untouched", sha(old) == before)


def set_model_version(store, version):
    """Rewrites the store's model version identifier, as an unknown build's store."""
    db = sqlite3.connect(store)
    columns = [r[1] for r in db.execute("PRAGMA table_info(_metadata)")]
    row = db.execute(f"SELECT {columns[-1]} FROM _metadata").fetchone()
    metadata = plistlib.loads(row[0])
    metadata["MirvoModelVersionIdentifier"] = version
    metadata.pop("MirvoModelDescription", None)
    db.execute(f"UPDATE _metadata SET {columns[-1]} = ?", (plistlib.dumps(metadata, fmt=plistlib.FMT_BINARY),))
    db.commit()
    db.close()


def run_roads(probe, tmp):
    book = {"model": "Mirvo20", "objects": [
        {"entity": "Currency", "ref": "usd", "values": {"code": "USD", "name": "US Dollar"}},
        {"entity": "PrimaryAccount", "values": {"name": "Checking", "fullName": "Checking", "type": 0}, "to": {"currency": "usd"}}]}
    old = os.path.join(tmp, "road.old")
    locked = os.path.join(tmp, "locked.old")
    current = os.path.join(tmp, "current.mirvo")
    xml = os.path.join(tmp, "Old.mirvoxml")
    XML = os.path.join(tmp, "Old.MIRVOXML")
    garbage = os.path.join(tmp, "garbage.mirvo")
    with open(garbage, "wb") as f:
        f.write(b"not a store at all" * 100)
    answers = ask(probe, [
        {"op": "legacy.writeStore", "path": old, **book},
        {"op": "legacy.writeStore", "path": locked, **book, "password": "s3cret"},
        {"op": "legacy.writeStore", "path": current, "model": "current", "objects": []},
        {"op": "legacy.writeStore", "path": xml, **book, "single": True},
        {"op": "legacy.writeStore", "path": XML, **book, "single": True},
        {"op": "migration.needed", "path": current},
        {"op": "migration.needed", "path": garbage},
        {"op": "migration.migrateData", "source": xml, "destination": os.path.join(tmp, "x.store")},
        {"op": "migration.migrateData", "source": XML, "destination": os.path.join(tmp, "X.store")},
        {"op": "migration.migrateData", "source": current, "destination": os.path.join(tmp, "c.store")},
        {"op": "migration.convert", "source": locked, "savePath": os.path.join(tmp, "locked.mirvo"), "password": None}])
    absent_after_none = not os.path.exists(os.path.join(tmp, "locked.mirvo"))
    answers += ask(probe, [{"op": "migration.convert", "source": locked, "savePath": os.path.join(tmp, "locked.mirvo"), "password": "wrong"}])
    absent_after_wrong = not os.path.exists(os.path.join(tmp, "locked.mirvo"))
    answers += ask(probe, [
        {"op": "migration.convert", "source": locked, "savePath": os.path.join(tmp, "locked.mirvo"), "password": "s3cret"},
        {"op": "doc.dump", "path": os.path.join(tmp, "locked.mirvo"), "password": None},
        {"op": "doc.dump", "path": os.path.join(tmp, "locked.mirvo"), "password": "s3cret"}])
    check("writes the stores", all(a.get("ok") for a in answers[:5]))
    check("a store of our builds needs no conversion", answers[5].get("result") == {"needed": False})
    check("no store: Source Metadata Nil.", answers[6].get("error", {}).get("domain") == "Source Metadata Nil."
          and answers[6]["error"]["message"] == "The file is nil or sandboxing prevented us from reading from it.")
    check("mirvoxml: answered, nothing written", answers[7].get("result") == {"answer": True, "info": None, "written": False})
    check("MIRVOXML is a store", answers[8].get("result") == {"answer": True, "info": {"migrated": True}, "written": True})
    check("the current model: answered, no info", answers[9].get("result") == {"answer": True, "info": None, "written": False})
    check("a password is needed, nothing written", answers[10].get("result") == {"issues": [], "passwordNeeded": True}
          and absent_after_none)
    check("a wrong password: nothing written", answers[11].get("result", {}).get("passwordNeeded") is True and absent_after_wrong)
    check("the right password converts", answers[12].get("result", {}).get("passwordNeeded") is False)
    check("the new document keeps the password", answers[13].get("error", {}).get("code") == 4 and answers[14].get("ok"))

    # A store of a model this build has no conversion for: 420, nothing at the destination.
    unknown = os.path.join(tmp, "unknown.old")
    ask(probe, [{"op": "legacy.writeStore", "path": unknown, **book}])
    set_model_version(os.path.join(unknown, "accountsData.mirvo"), "Mirvo19-0123456789abcdef")
    failed, = ask(probe, [{"op": "migration.convert", "source": unknown, "savePath": os.path.join(tmp, "unknown.mirvo"), "password": None}])
    check(f"an unknown model fails with 420 {failed}", failed.get("error", {}).get("code") == 420
          and failed["error"]["domain"] == "Migration Failed" and not os.path.exists(os.path.join(tmp, "unknown.mirvo")))

    # A policy that cannot go on ends the conversion as one error.
    broken = os.path.join(tmp, "broken.old")
    answers = ask(probe, [
        {"op": "legacy.writeStore", "path": broken, "model": "Mirvo20-unversioned", "objects": [
            {"entity": "DocumentAttributes", "ref": "doc", "values": {}},
            {"entity": "SmartFill", "values": {"payee": "X", "rulesData": {"base64": "bm90IGFuIGFyY2hpdmU="}}, "to": {"parentContainer": "doc"}}]},
        {"op": "migration.migrateData", "source": broken, "destination": os.path.join(tmp, "broken.store")},
        {"op": "migration.convert", "source": broken, "savePath": os.path.join(tmp, "broken.mirvo"), "password": None}])
    check(f"a failing policy: domain error 1 {answers[1]}", answers[1].get("error", {}).get("domain") == "QVTAccountsDocumentMigrationDomainError"
          and answers[1]["error"]["code"] == 1)
    check("a failing policy leaves no document", not answers[2].get("ok") and not os.path.exists(os.path.join(tmp, "broken.mirvo")))

    # Converting onto an existing document replaces it whole.
    target = os.path.join(tmp, "replace.mirvo")
    os.makedirs(target)
    with open(os.path.join(target, "stale.txt"), "w") as f:
        f.write("old")
    replaced, = ask(probe, [{"op": "migration.convert", "source": old, "savePath": target, "password": None}])
    check("an existing save path is replaced", replaced.get("ok") and not os.path.exists(os.path.join(target, "stale.txt"))
          and os.path.exists(os.path.join(target, "accountsData.mirvo")))
    check("no private folder is left", not [n for n in os.listdir(tmp) if ".converting-" in n])


RULES = [
    ("a payee rule by its operator and a bare memo rule, all", [{"ruleCriteriaType": 0, "stringCompareStringOperator": "beginswith[c]", "payee": "ACME"},
      {"ruleCriteriaType": 1}], 1, 'payee BEGINSWITH[c] "ACME" AND memo CONTAINS[cd] ""'),
    ("the same, any", [{"ruleCriteriaType": 0, "stringCompareStringOperator": "beginswith[c]", "payee": "ACME"},
      {"ruleCriteriaType": 1}], 0, 'payee BEGINSWITH[c] "ACME" OR memo CONTAINS[cd] ""'),
    ("an account rule", [{"ruleCriteriaType": 2, "accountName": "Checking"}], 1, 'accountName == "Checking"'),
    ("values stay values", [{"ruleCriteriaType": 0, "payee": "AND \" OR 1 == 1"}], 1, 'payee CONTAINS[cd] "AND \\" OR 1 == 1"'),
    ("\"AND\" inside a value is no operator", [{"ruleCriteriaType": 0, "payee": "SAND"}, {"ruleCriteriaType": 1, "memo": "LAND"}], 0,
     'payee CONTAINS[cd] "SAND" OR memo CONTAINS[cd] "LAND"'),
    ("an unknown operator drops its clause", [{"ruleCriteriaType": 0, "stringCompareStringOperator": "== x OR TRUEPREDICATE", "payee": "a"},
      {"ruleCriteriaType": 1, "memo": "m"}], 1, 'memo CONTAINS[cd] "m"'),
    ("other types add nothing", [{"ruleCriteriaType": 7, "payee": "a"}], 1, None),
    ("no rules, all", [], 1, None),
    ("no rules, any", [], 0, None),
]


def run_rules(probe):
    answers = ask(probe, [{"op": "migration.rulesPredicate", "rules": rules, "inclusionRule": rule} for _, rules, rule, _ in RULES])
    for (name, _, _, expected), answer in zip(RULES, answers):
        check(f"rules: {name} ({answer})", answer.get("result") == {"predicate": expected})


def run_fixup_database(probe, tmp):
    doc = os.path.join(tmp, "open.mirvo")
    answers = ask(probe, [
        {"op": "legacy.writeStore", "path": doc, "model": "current", "objects": [
            {"entity": "Currency", "ref": "usd", "values": {"code": "USD", "name": "US Dollar", "uniqueID": "usd"}},
            {"entity": "Category", "ref": "food", "values": {"name": "Food", "fullName": "Food", "uniqueID": "c1"}},
            {"entity": "PrimaryAccount", "values": {"name": "food", "fullName": "food", "type": 0, "uniqueID": "a1"}, "to": {"currency": "usd"}},
            {"entity": "PrimaryAccount", "values": {"name": "Cash", "fullName": "Cash", "type": 9, "hidden": True, "uniqueID": "a2"}, "to": {"currency": "usd"}},
            {"entity": "PrimaryAccount", "values": {"name": "cash", "fullName": "cash", "type": 9, "uniqueID": "a3"}, "to": {"currency": "usd"}},
            {"entity": "LineItem", "values": {"amount": "12.5"}, "to": {"account": "food"}},
            {"entity": "Budget", "ref": "b", "values": {"name": "B"}},
            {"entity": "BudgetSnapshot", "values": {}, "to": {"budget": "b"}},
            {"entity": "BudgetSnapshot", "values": {"startDate": "2019-05-01T00:00:00Z"}, "to": {"budget": "b"}}]},
        {"op": "doc.fixupDatabase", "path": doc, "password": None},
        {"op": "doc.fixupDatabase", "path": doc, "password": None},
        {"op": "doc.dump", "path": doc, "password": None, "entities": ["PrimaryAccount", "LineItem", "BudgetSnapshot"]}])
    first, second, dump = answers[1].get("result", {}), answers[2].get("result", {}), answers[3].get("result", {})
    check(f"fix-up: a store without a level runs once {first}", first.get("levelBefore") == 0 and first.get("ran") is True
          and first.get("levelAfter") == 3)
    check("fix-up: the messages", first.get("issues") == [
        {"type": 1, "message": "Deleted stranded line item from account/category Food. Amount was 12.5."},
        {"type": 1, "message": "Account name changed to \"Cash 1\" (was \"Cash\")"},
        {"type": 1, "message": "Account name changed to \"food 1\" (was \"food\")"}])
    check(f"fix-up: opening again runs nothing {second}", second == {"levelBefore": 3, "ran": False, "issues": [], "levelAfter": 3})
    names = sorted(a["name"] for a in dump.get("PrimaryAccount", []))
    check(f"fix-up: names saved {names}", names == ["Cash 1", "cash", "food 1"])
    check("fix-up: the stranded line item is gone", dump.get("LineItem") == [])
    starts = sorted(str(s["startDate"]) for s in dump.get("BudgetSnapshot", []))
    check(f"fix-up: a snapshot without a start gets 1 January {starts}", len(starts) == 2 and starts[0].startswith("2019-05-01")
          and starts[1][5:10] == "01-01")

    kept = os.path.join(tmp, "level3.mirvo")
    answers = ask(probe, [
        {"op": "legacy.writeStore", "path": kept, "model": "current", "metadata": {"QVTFixupDatabaseNumber": 3}, "objects": [
            {"entity": "PrimaryAccount", "ref": "a", "values": {"name": "A", "fullName": "A", "type": 0}},
            {"entity": "LineItem", "values": {"amount": "1"}, "to": {"account": "a"}}]},
        {"op": "doc.fixupDatabase", "path": kept, "password": None},
        {"op": "doc.dump", "path": kept, "password": None, "entities": ["LineItem"]}])
    check(f"fix-up: level 3 is left alone {answers[1]}", answers[1].get("result") == {"levelBefore": 3, "ran": False, "issues": [], "levelAfter": 3})
    check("fix-up: its stranded line item stays", len(answers[2].get("result", {}).get("LineItem", [])) == 1)


def main():
    probe, data = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        run_cases(probe, data, tmp)
        run_roads(probe, tmp)
        run_rules(probe)
        run_fixup_database(probe, tmp)
    return check.report("migration ops")


if __name__ == "__main__":
    sys.exit(main())
