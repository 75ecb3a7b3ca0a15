#!/usr/bin/env python3
"""Refreshes the translation files (translations/mirvo_<language>.ts).

The build only compiles the checked-in .ts files (lrelease); this script
collects the texts to translate and adds the new ones to every .ts file as
unfinished, keeping every translation already there:

- texts of code: tr() calls, found by lupdate in the sources (tests left out);
  the literal texts handed to qvtLocalizedString() ("Localizable"),
  mirvo::translatedText() and QCoreApplication::translate() (their table);
  and the literal arguments of a file's own helpers: a function or lambda
  whose body hands its parameter to one of those, or to another helper
  (QString stepText(const char *english) { return qvtLocalizedString(...); }),
  in the table the lookup names;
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

Each refresh also names the translations whose placeholders (%1, %n, %@,
%d) differ from their source's; --check changes nothing and fails on those
and on texts of code missing from a catalogue.

    scripts/refresh-translations.py [--lupdate PATH] [--keys FILE ...]
                                    [--record PROGRAM ...] [--check]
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
STRING_PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}
# A literal argument: a plain string literal or one made a QString.
LITERAL = re.compile(r'(?:QStringLiteral|QString(?:::fromUtf8|::fromLatin1)?|QLatin1String|QLatin1StringView)?'
                     r'\(?\s*' + STRINGS + r'\s*\)?')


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


# --- texts handed to a translation, directly or through a file's own helper ---------
#
# The translations code calls, with the argument that is the text and the
# table it is looked up in ("@0": the literal first argument; "@class": the
# class of the method calling, as Qt's tr() has it).
TRANSLATIONS_CALLED = {
    "qvtLocalizedString": (0, CODE_TABLE),
    "translatedText": (1, "@0"),
    "translate": (1, "@0"),
    "tr": (0, "@class"),
}
# Helpers other files call: a text handed to them is looked up in the table.
SHARED_HELPERS = {
    "qvtEditorText": (0, CODE_TABLE),
    "QVTBudgetText::localized": (0, CODE_TABLE),
    "qvtNameUndoStep": (1, CODE_TABLE),
}
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "static_assert"}
# A function's or a method's definition, and a lambda kept in a variable.
DEFINITION = re.compile(
    r'(?:\b(?P<class>\w+)::)?\b(?P<name>\w+)\s*\((?P<params>[^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?'
    r'(?:override\s*)?(?:->\s*[\w:<>&* ]+?\s*)?\{'
    r'|\b(?P<lambda>\w+)\s*=\s*\[[^\]]*\]\s*\((?P<lambdaParams>[^()]*)\)\s*(?:mutable\s*)?(?:->\s*[\w:<>&* ]+?\s*)?\{')
PARAMETER_NAME = re.compile(r'\S\s*[\s*&]\s*(\w+)\s*(?:\[\s*\w*\s*\])?$')


def without_comments(text):
    """The text with its comments blanked (strings kept, offsets unchanged)."""
    def blank(m):
        piece = m.group(0)
        return piece if piece[0] in "\"'" else re.sub(r'[^\n]', ' ', piece)
    return re.sub(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', blank, text, flags=re.S)


def closing(text, start, opening, closer):
    """The index just past the bracket that closes the one at start (strings skipped)."""
    depth = 0
    index = start
    while index < len(text):
        c = text[index]
        if c in "\"'":
            index += 1
            while index < len(text) and text[index] != c:
                index += 2 if text[index] == "\\" else 1
        elif c == opening:
            depth += 1
        elif c == closer:
            depth -= 1
            if depth == 0:
                return index + 1
        index += 1
    return len(text)


def split_arguments(text):
    """The top-level arguments of a call's parenthesised list."""
    arguments, depth, current, index = [], 0, "", 0
    while index < len(text):
        c = text[index]
        if c in "\"'":
            end = index + 1
            while end < len(text) and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            current += text[index:end + 1]
            index = end + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "," and depth == 0:
            arguments.append(current.strip())
            current = ""
        else:
            current += c
        index += 1
    if current.strip():
        arguments.append(current.strip())
    return arguments


def calls(text, name):
    """(start, arguments) of each call of name in text; not calls of another object's member."""
    qualified = name.split("::")
    pattern = r'(?<![\w.>])' + (r'(?:\w+::)*' if len(qualified) == 1 else "") + r'\s*::\s*'.join(map(re.escape, qualified)) + r'\s*\('
    for match in re.finditer(pattern, text):
        if text[max(0, match.start() - 2):match.start()] == "->":
            continue
        open_at = match.end() - 1
        end = closing(text, open_at, "(", ")")
        yield match.start(), split_arguments(text[open_at + 1:end - 1])


def literals(argument):
    """The texts an argument is: a literal, or either side of a choice between two."""
    whole = LITERAL.fullmatch(argument)
    if whole:
        return ["".join(unescape_cpp(p) for p in STRING_PIECE.findall(whole.group(1)))]
    choice = re.fullmatch(r'[^?]+\?\s*(.+?)\s*:\s*(.+)', argument, re.S)
    if choice:
        first, second = literals(choice.group(1)), literals(choice.group(2))
        if first and second:
            return first + second
    return []


def hands_on(argument, parameter):
    """Whether an argument is the parameter itself, perhaps made a QString or a char pointer."""
    return re.fullmatch(r'(?:[\w:]+\(\s*)?' + re.escape(parameter) + r'(?:\s*\.\s*\w+\(\))*\s*\)?', argument) is not None


def table_of(table, arguments, enclosing_class):
    if table == "@0":
        found = literals(arguments[0]) if arguments else []
        return found[0] if found else None
    if table == "@class":
        return enclosing_class
    return table


def definitions(text):
    """(name, class, parameter names, body) of the functions and lambdas defined in text."""
    for match in DEFINITION.finditer(text):
        name = match.group("name") or match.group("lambda")
        if name in KEYWORDS:
            continue
        params = match.group("params") if match.group("name") else match.group("lambdaParams")
        names = []
        for piece in split_arguments(params):
            piece = piece.split("=")[0].strip()
            found = PARAMETER_NAME.search(piece)
            names.append(found.group(1) if found else None)
        body = text[match.end() - 1:closing(text, match.end() - 1, "{", "}")]
        yield name, match.group("class"), names, body


def helper_keys(text):
    """The (table, text) keys of the calls of a file's translations and of its own helpers.

    A helper is a function whose body hands one of its parameters to a
    translation, or to another helper: QString stepText(const char *english)
    { return qvtLocalizedString(QString::fromUtf8(english)); }. Its calls'
    literal arguments are texts of the table the translation looks in."""
    text = without_comments(text)
    called = dict(TRANSLATIONS_CALLED)
    called.update(SHARED_HELPERS)
    found_definitions = list(definitions(text))
    # A file's own tr() is a helper, not Qt's.
    if any(name == "tr" and klass is None for name, klass, _, _ in found_definitions):
        del called["tr"]
    changed = True
    while changed:
        changed = False
        for name, klass, parameters, body in found_definitions:
            for callee, (position, table) in list(called.items()):
                for _, arguments in calls(body, callee):
                    if len(arguments) <= position:
                        continue
                    for index, parameter in enumerate(parameters):
                        if not parameter or not hands_on(arguments[position], parameter):
                            continue
                        resolved = table_of(table, arguments, klass)
                        if resolved and name not in called:
                            called[name] = (index, resolved)
                            changed = True
    keys = []
    for callee, (position, table) in called.items():
        for start, arguments in calls(text, callee):
            if len(arguments) <= position:
                continue
            # Qt's tr() of a literal is lupdate's to find.
            if table == "@class":
                continue
            resolved = table_of(table, arguments, None)
            for english in literals(arguments[position]):
                if resolved:
                    keys.append((resolved, english))
    return keys


def code_keys():
    keys = []
    for path in source_files():
        keys += helper_keys(path.read_text(encoding="utf-8", errors="replace"))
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


# Placeholders a translation has to keep: numbered ones (%1, %L2, %n, %1$@)
# in any order, the ones filled in turn (%@, %d, %s) in their order.
PLACEHOLDER = re.compile(r'%(?:L?\d+\$@|L?\d+|L?n|@|l{0,2}d|s)')
NUMBERED = re.compile(r'%L?(?:\d+(?:\$@)?|n)')


def placeholders(text):
    found = PLACEHOLDER.findall(text or "")
    numbered = sorted(p for p in found if NUMBERED.fullmatch(p))
    in_turn = [p for p in found if not NUMBERED.fullmatch(p)]
    return numbered, in_turn


def translations_of(message):
    translation = message.find("translation")
    if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
        return []
    forms = translation.findall("numerusform")
    texts = [form.text or "" for form in forms] if forms else [translation.text or ""]
    return [text for text in texts if text.strip()]


def placeholder_faults(entries):
    """Each (table, source, translation) whose translation lost or added a placeholder."""
    faults = []
    for (table, source), message in entries.items():
        for translation in translations_of(message):
            if placeholders(translation) != placeholders(source):
                faults.append((table, source, translation))
    return faults


def check(ts_paths):
    """Problems of the catalogues: lost placeholders, texts of code not in a catalogue."""
    problems = []
    keys = set(code_keys())
    for ts_path in ts_paths:
        _, entries = load(ts_path)
        for table, source, translation in placeholder_faults(entries):
            problems.append(f"{ts_path.name}: {table}: {source!r} is translated as {translation!r}: "
                            "its placeholders differ")
        for table, key in sorted(keys - set(entries)):
            problems.append(f"{ts_path.name}: {table}: {key!r} is not in the catalogue (run the refresh)")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lupdate", default="/usr/lib/qt6/bin/lupdate")
    parser.add_argument("--keys", nargs="*", default=[], help="files of recorded window keys")
    parser.add_argument("--record", nargs="*", default=[], help="programs to run while recording window keys")
    parser.add_argument("--check", action="store_true",
                        help="change nothing; fail when a translation lost a placeholder or a text of code is missing")
    args = parser.parse_args()

    if args.check:
        problems = check(sorted(TRANSLATIONS.glob("mirvo_*.ts")))
        for problem in problems:
            print(problem)
        return 1 if problems else 0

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
        for table, source, translation in placeholder_faults(entries):
            print(f"  placeholders differ: {table}: {source!r} -> {translation!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
