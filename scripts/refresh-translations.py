#!/usr/bin/env python3
"""Refreshes the translation files (translations/mirvo_<language>.ts).

The build only compiles the checked-in .ts files (lrelease); this script
collects the texts to translate and adds the new ones to every .ts file as
unfinished, keeping every translation already there:

- texts of code: tr() calls, found by lupdate in the sources (tests left out),
  and the English keys of qvtLocalizedString(QStringLiteral("...")) calls,
  in the "Localizable" table;
- texts of windows: the keys the interface walker looked up, in the table
  named after each window, and the texts code looks up from tables of its own
  (menu titles, account and security types), in "Localizable". They are
  recorded while programs run: run any program or test with
  MIRVO_RECORD_INTERFACE_KEYS=<file> (one "table<TAB>key" line per lookup,
  escaped as \\t, \\n and \\\\), and pass the files with --keys, or let
  --record run the programs. Identifiers looked up on the way (unique ids,
  date variables, date patterns) are left out; the texts of windows that only
  tests build (their fixtures' names) have to be removed by hand.

Texts no longer found are reported, not removed: window texts are only known
for the windows that were built.

    scripts/refresh-translations.py [--lupdate PATH] [--keys FILE ...]
                                    [--record PROGRAM ...]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TRANSLATIONS = ROOT / "translations"
SOURCE_DIRS = [ROOT / "source", ROOT / "libs", ROOT / "tools"]
CODE_TABLE = "Localizable"

STRINGS = r'((?:"(?:[^"\\]|\\.)*"\s*)+)'
# qvtLocalizedString() of a literal, and the helpers that hand a literal to it
# (the editors' and the budgets' texts).
LOCALIZED_CALL = re.compile(
    r'qvtLocalizedString\(\s*QString(?:Literal|::fromUtf8|::fromLatin1)\(\s*' + STRINGS + r'\)'
    r'|\bqvtEditorText\(\s*' + STRINGS + r'\)'
    r'|\bQVTBudgetText::localized\(\s*' + STRINGS + r'\)')
# A file's own shorthand: QString L(const char *english) { return qvtLocalizedString(...); }
LOCAL_SHORTHAND = re.compile(r'QString L\(const char \*english\)')
SHORTHAND_CALL = re.compile(r'\bL\(\s*' + STRINGS + r'\)')
STRING_PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def unescape_cpp(text):
    # Universal character names first ("\u201C" is a quotation mark, not "u201C").
    def escape(m):
        if m.group(1):
            return chr(int(m.group(1), 16))
        return ESCAPES.get(m.group(2), m.group(2))
    return re.sub(r'\\(?:u([0-9A-Fa-f]{4})|(.))', escape, text)


def source_files():
    for directory in SOURCE_DIRS:
        for path in sorted(directory.rglob("*")):
            if path.suffix in (".cpp", ".h") and "tests" not in path.relative_to(ROOT).parts:
                yield path


def code_keys():
    keys = []
    for path in source_files():
        text = path.read_text(encoding="utf-8", errors="replace")
        calls = list(LOCALIZED_CALL.finditer(text))
        if LOCAL_SHORTHAND.search(text):
            calls += SHORTHAND_CALL.finditer(text)
        for match in calls:
            literal = next(group for group in match.groups() if group)
            english = "".join(unescape_cpp(p) for p in STRING_PIECE.findall(literal))
            keys.append((CODE_TABLE, english))
    return keys


def lupdate_keys(lupdate):
    with tempfile.TemporaryDirectory() as scratch:
        listing = Path(scratch) / "files.lst"
        listing.write_text("\n".join(str(p) for p in source_files()) + "\n", encoding="utf-8")
        output = Path(scratch) / "code.ts"
        subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", "@" + str(listing),
                        "-ts", str(output)], check=True)
        tree = ET.parse(output)
    keys = []
    for context in tree.getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            keys.append((name, message.findtext("source") or ""))
    return keys


def unescape_record(text):
    return re.sub(r'\\(.)', lambda m: {"t": "\t", "n": "\n", "\\": "\\"}.get(m.group(1), m.group(1)), text)


def recorded_keys(files):
    keys = []
    for name in files:
        for line in Path(name).read_text(encoding="utf-8").splitlines():
            table, _, key = line.partition("\t")
            if table and key and is_text(unescape_record(key)):
                keys.append((unescape_record(table), unescape_record(key)))
    return keys


# Lookups also pass identifiers through the tables (type ids, date variables,
# date-format patterns): only texts a person reads are kept.
UNIQUE_ID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")
IDENTIFIER = re.compile(r"[A-Z0-9]+(?:_[A-Z0-9]+)+")
DATE_PATTERN = re.compile(r"[dMmyY]{1,4}")


def is_text(key):
    if UNIQUE_ID.fullmatch(key) or IDENTIFIER.fullmatch(key) or DATE_PATTERN.fullmatch(key):
        return False
    return sum(c.isalpha() for c in key) >= 2


def record(programs):
    handle, path = tempfile.mkstemp(suffix=".tsv")
    os.close(handle)
    env = dict(os.environ, MIRVO_RECORD_INTERFACE_KEYS=path, QT_QPA_PLATFORM="offscreen")
    for program in programs:
        # The programs' own results do not matter here, only what they built.
        subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return path


def load(ts_path):
    tree = ET.parse(ts_path)
    entries = {}
    for context in tree.getroot().iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            entries[(name, message.findtext("source") or "")] = message
    return tree, entries


def add(tree, entries, keys):
    root = tree.getroot()
    contexts = {c.findtext("name"): c for c in root.iter("context")}
    added = 0
    for table, key in keys:
        if not key or (table, key) in entries:
            continue
        context = contexts.get(table)
        if context is None:
            context = ET.SubElement(root, "context")
            ET.SubElement(context, "name").text = table
            contexts[table] = context
        message = ET.SubElement(context, "message")
        ET.SubElement(message, "source").text = key
        ET.SubElement(message, "translation", {"type": "unfinished"})
        entries[(table, key)] = message
        added += 1
    return added


def save(tree, ts_path):
    root = tree.getroot()
    for context in root.iter("context"):
        messages = sorted(context.findall("message"), key=lambda m: m.findtext("source") or "")
        for message in messages:
            context.remove(message)
            context.append(message)
    ordered = sorted(root.findall("context"), key=lambda c: c.findtext("name") or "")
    for context in ordered:
        root.remove(context)
        root.append(context)
    ET.indent(tree, space="    ")
    body = ET.tostring(root, encoding="unicode")
    ts_path.write_text('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lupdate", default="/usr/lib/qt6/bin/lupdate")
    parser.add_argument("--keys", nargs="*", default=[], help="files of recorded window keys")
    parser.add_argument("--record", nargs="*", default=[], help="programs to run while recording window keys")
    args = parser.parse_args()

    keys = lupdate_keys(args.lupdate) + code_keys()
    key_files = list(args.keys)
    if args.record:
        key_files.append(record(args.record))
    keys += recorded_keys(key_files)
    found = set(keys)
    seen_tables = {table for table, _ in found}

    for ts_path in sorted(TRANSLATIONS.glob("mirvo_*.ts")):
        tree, entries = load(ts_path)
        added = add(tree, entries, keys)
        # Only tables looked at this time can tell that a text is gone.
        missing = [k for k in entries if k not in found and k[0] in seen_tables]
        save(tree, ts_path)
        print(f"{ts_path.name}: {added} new, {len(missing)} no longer found")
        for table, key in missing:
            print(f"  not found: {table}: {key!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
