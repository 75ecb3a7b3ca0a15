#!/usr/bin/env python3
"""The new-document and new-account assistants through the probe: the step
graph of each choice, the documents the roads make (checked against the
household book's own totals), the alerts and the mended faults.
Run as: setup_assistant_ops_test.py <probe> <source folder>."""
import json
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask

NEWDOC = "QVTNewDocument%sViewController"
FIRST, INSTRUCTIONS, SAVE, CURRENCY, CATEGORIES, PROGRESS, TYPES, FINISHED = (
    NEWDOC % s for s in ("ImportSelections", "ImportInstructions", "SaveLocation", "CurrencyChoice",
                         "CategoryOptions", "Progress", "AccountTypeSelection", "Finished"))


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def result(answer, check, name):
    check(f"{name}: answered ({answer.get('error')})", answer.get("ok"))
    return answer.get("result") or {}


def new_document_cases(probe, source_root, tmp, check):
    book = os.path.join(tmp, "book")
    generator = os.path.join(source_root, "..", "shared", "tools", "gen_household.py")
    subprocess.run([sys.executable, generator, "1200", book], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(book, "expected.json")) as f:
        expected = json.load(f)
    household = os.path.join(book, "household.qif")
    long_name = "A Brokerage Account With A Very Long Name"
    essentials = write(os.path.join(tmp, "export.qmtf"),
                       f"!Account\nN{long_name}\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    as_qif = write(os.path.join(tmp, "export.QIF"),
                   f"!Account\nN{long_name}\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    checking = write(os.path.join(tmp, "Checking.qif"), "!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    savings = write(os.path.join(tmp, "Savings.qif"), "!Type:Bank\nD3/22/2026\nT100.00\nPInterest\n^\n")
    unclear = write(os.path.join(tmp, "unclear.qif"), "!Type:Bank\nD01/02/03\nT-5.00\n^\n")
    csv = write(os.path.join(tmp, "export.csv"), "date,amount\n")
    blocker = write(os.path.join(tmp, "not-a-folder"), "x")
    existing = os.path.join(tmp, "Existing.mirvo")

    def at(name):
        return os.path.join(tmp, name + ".mirvo")

    requests = [
        {"op": "newdoc.run", "option": 5, "sources": [household], "savePath": at("Household"), "currency": "USD",
         "home": True, "business": False, "dateFormat": None, "password": None, "accountTypes": {"Wallet": 9}},
        {"op": "doc.balances", "path": at("Household"), "password": None},
        {"op": "newdoc.run", "option": 7, "sources": [essentials], "savePath": at("Essentials"), "currency": "USD",
         "dateFormat": None, "accountTypes": {}},
        {"op": "newdoc.run", "option": 5, "sources": [as_qif], "savePath": at("Whole"), "currency": "USD",
         "accountTypes": {}},
        {"op": "newdoc.run", "option": 4, "sources": [checking, savings], "savePath": at("Money"), "currency": "USD",
         "accountTypes": {"Savings": 1}},
        {"op": "newdoc.run", "option": 5, "sources": [unclear], "savePath": at("Unclear"), "currency": "USD",
         "dateFormat": "d/M/yy", "accountTypes": {}},
        {"op": "newdoc.run", "option": 5, "sources": [unclear], "savePath": at("Cancelled"), "currency": "USD",
         "dateFormat": None, "accountTypes": {}},
        {"op": "newdoc.run", "option": 2, "sources": [csv], "savePath": at("Csv"), "currency": "USD"},
        {"op": "newdoc.run", "option": 2, "sources": [household], "savePath": household, "currency": "USD"},
        {"op": "newdoc.run", "option": 2, "sources": [household], "savePath": book, "currency": "USD"},
        {"op": "newdoc.run", "option": 5, "sources": [checking], "savePath": os.path.join(blocker, "New.mirvo"),
         "currency": "USD", "accountTypes": {}},
        {"op": "newdoc.run", "option": 0, "savePath": at("Empty"), "currency": "EUR", "home": False, "business": False},
        {"op": "doc.dump", "path": at("Empty"), "password": None},
        {"op": "newdoc.run", "option": 0, "savePath": at("Starter"), "currency": "EUR", "home": True, "business": True},
        {"op": "doc.dump", "path": at("Starter"), "password": None},
        {"op": "doc.create", "path": existing, "password": None},
        {"op": "newdoc.run", "option": 6, "sources": [existing], "password": None},
        {"op": "newdoc.run", "option": 6, "sources": [os.path.join(tmp, "Missing.mirvo")], "password": None},
        {"op": "newdoc.run", "option": 5, "sources": [as_qif], "opened": True, "savePath": at("Opened"),
         "currency": "USD", "accountTypes": {}},
        {"op": "newdoc.combine", "files": [checking, savings]},
        {"op": "newdoc.currencies", "locale": "de_DE"},
        {"op": "newdoc.currencies", "locale": "C"},
    ]
    (house, balances, essentials_run, whole, money, sheet, cancelled, refused, same, enclosing, blocked,
     empty, empty_dump, starter, starter_dump, _, opened_current, opened_missing, opened_qif, combined,
     german, plain) = ask(probe, requests, timeout=300)

    r = result(house, check, "household")
    check("household: the steps of a QIF import",
          r.get("steps") == [FIRST, INSTRUCTIONS, SAVE, CURRENCY, PROGRESS, TYPES, FINISHED])
    check("household: done", r.get("returnCode") == 1 and r.get("alert") is None and r.get("warnings") == [])
    check("household: no date sheet", r.get("dateSheetShown") is False)
    check("household: accounts exist, the account button hides", r.get("hideAccountSetupButton") is True)
    check("household: the instructions verbatim", r.get("instructions", "").startswith(
        "Most financial management applications offer a command to export your data to a QIF file.  For help"))
    names = {a["name"]: a["type"] for a in r.get("accounts", [])}
    check("household: one account per register", set(names) == set(expected["balances"]))
    check("household: the chosen type", names.get("Wallet") == 9)
    got = {v["name"]: Decimal(v["total"]) for v in result(balances, check, "household balances").values()}
    check(f"household: balances as the book's own {got}",
          got == {k: Decimal(v) for k, v in expected["balances"].items()})

    cut = [a["name"] for a in result(essentials_run, check, "essentials").get("accounts", [])]
    check(f"essentials: names cut to 31 {cut}", cut == [long_name[:31]])
    kept = [a["name"] for a in result(whole, check, "whole names").get("accounts", [])]
    check(f"other imports keep whole names {kept}", kept == [long_name])

    r = result(money, check, "money")
    check(f"one file per account: an account each {r.get('accounts')}",
          r.get("accounts") == [{"name": "Checking", "type": 0}, {"name": "Savings", "type": 1}])

    r = result(sheet, check, "date sheet")
    check("no format found: the date sheet", r.get("dateSheetShown") is True and r.get("returnCode") == 1)
    r = result(cancelled, check, "date sheet cancelled")
    check("a cancelled date sheet ends the run", r.get("returnCode") == 0 and not os.path.exists(at("Cancelled")))

    r = result(refused, check, "csv")
    check("option 2 refuses a csv file: the run stays on the instructions",
          r.get("steps") == [FIRST, INSTRUCTIONS] and r.get("returnCode") is None)
    for name, answer in (("the source itself", same), ("a folder holding the source", enclosing)):
        r = result(answer, check, name)
        check(f"{name} as save path: refused", r.get("alert") == {
            "message": "Source and Destination Paths Must Be Different",
            "informative": "Please choose a different location or name."} and r.get("steps", [])[-1:] == [SAVE])

    r = result(blocked, check, "unwritable shell")
    check("a shell that cannot be saved: an error, the road ends",
          r.get("returnCode") == 0 and r.get("alert") and TYPES not in r.get("steps", []))

    r = result(empty, check, "empty")
    check("empty: the steps", r.get("steps") == [FIRST, SAVE, CURRENCY, CATEGORIES, PROGRESS, FINISHED])
    check("empty: the account button shows", r.get("hideAccountSetupButton") is False and r.get("returnCode") == 1)
    dump = json.dumps(result(empty_dump, check, "empty dump"))
    check("empty without categories: no category", '"Category"' not in dump or '"Category": []' in dump)
    check("empty: its currency", '"EUR"' in dump)
    dump = json.dumps(result(starter_dump, check, "starter dump"))
    check("home and business categories", "Mortgage Int" in dump and "Advertising" in dump)

    r = result(opened_current, check, "open existing")
    check("option 6 opens a current document and closes the sheet", r.get("returnCode") == 0 and r.get("alert") is None)
    r = result(opened_missing, check, "open missing")
    check("option 6 on a missing file: presented, stays", r.get("returnCode") is None and r.get("alert"))
    r = result(opened_qif, check, "opened qif")
    check("an opened .QIF starts at the save location", r.get("steps", [])[:1] == [SAVE] and r.get("returnCode") == 1)

    r = result(combined, check, "combine")
    check("combined in order behind headers", r.get("text") ==
          "!Account\nNChecking\nD\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n"
          "!Account\nNSavings\nD\n^\n!Type:Bank\nD3/22/2026\nT100.00\nPInterest\n^\n")
    check("combined in a private folder", os.path.basename(r.get("path", "")) == "Combined.qif"
          and os.path.dirname(r.get("path", "")) != tempfile.gettempdir())

    r = result(german, check, "german currencies")
    currencies = r.get("currencies", [])
    check("german: euro proposed", r.get("selected") == "EUR")
    check("german: by name", [c["name"].lower() for c in currencies] == sorted(c["name"].lower() for c in currencies))
    check("german: code, symbol and name each", all(c["code"] and c["name"] and c["symbol"] for c in currencies))
    check("no region: nothing proposed", result(plain, check, "plain").get("selected") is None)


def main():
    probe, source_root = sys.argv[1], sys.argv[2]
    check = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        new_document_cases(probe, source_root, tmp, check)
    return check.report("setup assistants")


if __name__ == "__main__":
    sys.exit(main())
