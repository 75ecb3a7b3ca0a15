#!/usr/bin/env python3
"""The version of the model documents are written with, as doc.modelVersion
answers it and as a new store records it in its metadata (a binary property
list, read here with plistlib), and what doc.open tells of an upgrade.
Run as: document_model_ops_test.py <probe>."""
import os
import plistlib
import re
import sqlite3
import sys
import tempfile

from probe_client import Checks, ask


def store_metadata(package):
    with sqlite3.connect(os.path.join(package, "accountsData.mirvo")) as store:
        blob, = store.execute("SELECT plist FROM _metadata").fetchone()
    return plistlib.loads(blob)


def check_model_version(probe, check, folder):
    first, second = ask(probe, [{"op": "doc.modelVersion"}, {"op": "doc.modelVersion"}])
    again, = ask(probe, [{"op": "doc.modelVersion"}])
    check("answers", first.get("ok"))
    version = first.get("result", {})
    identifier = version.get("versionIdentifier")
    entities = version.get("entities", {})
    check("a version identifier", isinstance(identifier, str) and identifier != "")
    check("the same twice in one run and in another run", first == second == again)
    check("the document's entities, subentities too",
          {"Account", "PrimaryAccount", "Category", "Transaction", "LineItem", "Security"} <= set(entities))
    check("each hash 40 lowercase hex digits",
          entities and all(isinstance(h, str) and re.fullmatch("[0-9a-f]{40}", h) for h in entities.values()))

    doc = os.path.join(folder, "New.mirvodoc")
    made, = ask(probe, [{"op": "doc.create", "path": doc, "password": None}])
    check("a new document", made.get("ok"))
    metadata = store_metadata(doc)
    check("its store records this version", metadata.get("MirvoModelVersionIdentifier") == identifier)
    check("its store records these entities with these hashes",
          {name: bytes(h).hex() for name, h in metadata.get("MirvoEntityVersionHashes", {}).items()} == entities)


def check_upgraded_from(probe, check, folder):
    plain = os.path.join(folder, "Plain.mirvodoc")
    locked = os.path.join(folder, "Locked.mirvodoc")
    answers = ask(probe, [
        {"op": "doc.create", "path": plain, "password": None},
        {"op": "doc.create", "path": locked, "password": "pw"},
        {"op": "doc.open", "path": plain},
        {"op": "doc.open", "path": locked, "password": "pw"},
        {"op": "doc.addAccount", "path": plain, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.open", "path": plain},
    ])
    check("setup", all(a.get("ok") for a in answers))
    for name, answer in (("new", answers[2]), ("new and protected", answers[3]), ("reopened after a change", answers[5])):
        result = answer.get("result", {})
        check(f"{name}: no upgrade", "upgradedFrom" in result and result["upgradedFrom"] is None)
    check("the protected one says so", answers[3].get("result", {}).get("hasPassword") is True)


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        check_model_version(probe, check, folder)
        check_upgraded_from(probe, check, folder)
    return check.report("document model ops")


if __name__ == "__main__":
    sys.exit(main())
