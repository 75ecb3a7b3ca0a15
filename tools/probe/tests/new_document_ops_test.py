#!/usr/bin/env python3
"""A QIF file into a new document through the probe. A file that cannot be
read is an error and makes nothing. A synthetic household's file
(tools/testdata/gen_household.py, its expected.json computed with exact
decimals) gives its four accounts with their closing balances and its
categories with their totals. Run as:
new_document_ops_test.py <probe>."""
from decimal import Decimal
import json
import os
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

GENERATOR = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "testdata", "gen_household.py"))


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, "Empty.mirvodoc")
        answers = ask(probe, [
            {"op": "doc.newFromQIF", "path": empty, "qif": os.path.join(folder, "gone.qif"), "dateFormat": "M/d/y",
             "currency": "USD", "maxAccountNameLength": None},
            {"op": "doc.accounts", "path": empty},
            {"op": "doc.newFromQIF", "path": empty, "currency": "USD"},
        ])
        error = answers[0].get("error") or {}
        check("a missing file is the file system's error", (error.get("domain"), error.get("code"))
              == ("NSCocoaErrorDomain", 260))
        check("and makes no account", answers[1].get("ok") and not answers[1].get("result"))
        check("a request without a file is malformed", answers[2].get("ok") is False)

        if not os.path.exists(GENERATOR):
            print("skipped the household: no", GENERATOR)
            return check.report("new document ops")
        subprocess.run([sys.executable, GENERATOR, "300", folder], check=True)
        with open(os.path.join(folder, "expected.json")) as f:
            expected = json.load(f)
        doc = os.path.join(folder, "Household.mirvodoc")
        answer = ask(probe, [{"op": "doc.newFromQIF", "path": doc, "qif": os.path.join(folder, "household.qif"),
                              "dateFormat": "MM/dd/yyyy", "currency": "USD", "maxAccountNameLength": None}])[0]
        check("the household imports", answer.get("ok") is True)
        accounts = (answer.get("result") or {}).get("accounts", [])
        check("the household's accounts, by kind",
              sorted((a["name"], a["type"]) for a in accounts)
              == [("Checking", 0), ("Savings", 0), ("Visa", 2), ("Wallet", 9)])
        names = list(expected["balances"]) + list(expected["categories"])
        registers = ask(probe, [{"op": "doc.register", "path": doc, "account": name} for name in names])
        for name, register in zip(names, registers):
            rows = register.get("result") or []
            total = sum((Decimal(row["amount"]) for row in rows), Decimal(0))
            if name in expected["balances"]:
                check(f"balance of {name}", total == Decimal(expected["balances"][name])
                      and rows and Decimal(rows[-1]["runningBalance"]) == total)
            else:
                # A category's line items are the other side of the accounts'.
                check(f"total of {name}", -total == Decimal(expected["categories"][name]))
    return check.report("new document ops")


if __name__ == "__main__":
    sys.exit(main())
