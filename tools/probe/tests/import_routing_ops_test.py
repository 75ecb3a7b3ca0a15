#!/usr/bin/env python3
"""Routing files into importing and CSV rows into import dictionaries, through
the probe, on test-made files and a real document. Run as:
import_routing_ops_test.py <probe>."""
import os
from decimal import Decimal
import sys
import tempfile

from probe_client import Checks, ask


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def amount(item):
    """The item's amount as a number (the text need not keep trailing zeros)."""
    value = item.get("amount")
    return Decimal(value["$decimal"]) if isinstance(value, dict) and "$decimal" in value else None


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        text = "Caf\u00e9 12.50\n"
        files = [
            # name, bytes, command, recognised, reader, encoding
            ("utf8.qif", text.encode("utf-8"), "import", True, "qif", "UTF-8"),
            ("UPPER.QIF", text.encode("utf-8"), "import", True, "qif", "UTF-8"),
            ("mark.QFX", b"\xff\xfe" + text.encode("utf-16-le"), "import", True, "qfx", "UTF-16LE"),
            ("mark.ofx", b"\xfe\xff" + text.encode("utf-16-be"), "file", True, "qfx", "UTF-16BE"),
            ("roman.csv", text.encode("mac_roman"), "import", True, "csv", "macintosh"),
            ("roman.tcf", text.encode("mac_roman"), "file", True, "tcf", "macintosh"),
            ("statement.qfx.txt", text.encode("utf-8"), "file", True, "tcf", "UTF-8"),
            ("statement.qfx.txt", text.encode("utf-8"), "import", False, None, "UTF-8"),
            # Mac Roman reads any byte, so it no longer wins over Windows-1252
            # by being tried last: the one giving more accented letters does.
            ("cafe.qif", text.encode("cp1252"), "import", True, "qif", "windows-1252"),
            ("receipt.PDF", b"%PDF-1.4\n\xe2\xe3\xcf\xd3\n", "file", False, None, "windows-1252"),
        ]
        requests = []
        for name, data, command, *_ in files:
            requests.append({"op": "import.route", "file": write(folder, name, data), "command": command})
        requests.append({"op": "import.route", "file": os.path.join(folder, "gone.qif"), "command": "file"})
        requests.append({"op": "import.route", "file": os.path.join(folder, "gone.qif"), "command": "open"})
        answers = ask(probe, requests)
        for (name, _, command, recognised, reader, encoding), answer in zip(files, answers):
            check(f"route {name} by {command}",
                  answer.get("result") == {"recognised": recognised, "reader": reader, "encoding": encoding})
        check("a missing file is routed by its name and read in no encoding",
              answers[-2].get("result") == {"recognised": True, "reader": "qif", "encoding": None})
        check("an unknown road is refused", answers[-1].get("ok") is False)

        doc = folder + "/Books.mirvodoc"
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Euro Savings", "type": 1, "currency": "EUR"},
        ])
        check("setup", all(a.get("ok") for a in setup))

        csv = ("Date,Payee,Withdrawal,Deposit,Number\n3/15/2026,Grocer,25.00,0.00,101\n3/16/2026,Refund,0.00,-10\n\n"
               "3/17/2026,,+12.00\n3/18/2026,y,\u20ac7.00\nbad,row,abc\nTotal,,25.00,10.00\n3/19/2026,z,12x\n")
        bare, with_doc, unknown, not_codes = ask(probe, [
            {"op": "import.csvItems", "text": csv, "codes": [1, 2, 6, 7, 8], "dateFormat": "M/d/yyyy", "locale": "en_US"},
            {"op": "import.csvItems", "text": csv, "codes": [1, 2, 6, 7, 8], "dateFormat": "M/d/yyyy", "locale": "en_US",
             "path": doc, "account": "Checking"},
            {"op": "import.csvItems", "text": csv, "codes": [1], "path": doc, "account": "Nobody"},
            {"op": "import.csvItems", "text": csv, "codes": "1,2"},
        ])
        items = bare.get("result", {}).get("items", [])
        check("a dictionary per transaction, blank lines dropped", len(items) == 4)
        if len(items) == 4:
            check("first row", (sorted(items[0]), items[0].get("payee"), amount(items[0]), items[0].get("checkNumber"))
                  == (["amount", "checkNumber", "date", "payee"], "Grocer", Decimal("-25.00"), 101))
            check("dates read with the format", items[0].get("date", {}).get("$date", "").startswith("2026-03-1"))
            check("a deposit of -10 is 10", amount(items[1]) == 10)
            check("plus sign dropped", amount(items[2]) == Decimal("-12.00"))
            check("a currency sign is no part of the amount", amount(items[3]) == Decimal("-7.00"))
        # The header, a footer, a date that is none and an amount no number
        # reads are no transactions.
        check("rows left out by their lines", bare.get("result", {}).get("leftOut") == [
            {"line": 1, "code": "date", "text": "Date"},
            {"line": 7, "code": "date", "text": "bad"},
            {"line": 8, "code": "date", "text": "Total"},
            {"line": 9, "code": "amount", "text": "12x"}])
        doc_items = with_doc.get("result", {}).get("items", [])
        check("the document's account reads the same amounts",
              len(doc_items) == 4 and amount(doc_items[3]) == Decimal("-7.00"))
        check("and leaves out the same rows", [r["line"] for r in with_doc.get("result", {}).get("leftOut", [])] == [1, 7, 8, 9])
        check("an unknown account is refused", unknown.get("ok") is False)
        check("codes must be an array", not_codes.get("ok") is False)

    return check.report("import routing ops")


if __name__ == "__main__":
    sys.exit(main())
