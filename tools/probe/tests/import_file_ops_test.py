#!/usr/bin/env python3
"""A QIF file of several accounts through the Import… road and its tabbed
review, on real documents, with the household book of 2,000 transactions.
Run as: import_file_ops_test.py <probe> <gen_household.py>."""
import json
import os
from decimal import Decimal
import subprocess
import sys
import tempfile

from probe_client import Checks, run

ACCOUNTS = [("Checking", 0), ("Savings", 1), ("Visa", 2), ("Wallet", 9)]


def make_document(probe, doc, accounts):
    answers = run(probe, [{"op": "doc.create", "path": doc, "password": None}] + [
        {"op": "doc.addAccount", "path": doc, "name": name, "type": kind, "currency": "USD"}
        for name, kind in accounts])
    return all(a.get("ok") for a in answers)


def balances(probe, doc):
    answer, = run(probe, [{"op": "doc.accounts", "path": doc}])
    return {a["fullName"]: Decimal(a["totalBalance"]) for a in answer.get("result", []) if a.get("role") == 1}


def categories(probe, doc):
    answer, = run(probe, [{"op": "doc.accounts", "path": doc}])
    return sorted(a["fullName"] for a in answer.get("result", []) if a.get("role") == 2)


def import_file(probe, doc, qif, finish):
    answer, = run(probe, [{"op": "import.file", "path": doc, "file": qif, "finish": finish,
                           "locale": "en_US", "timeZone": "UTC"}], timeout=600)
    return answer


def main():
    probe, generator = sys.argv[1], sys.argv[2]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        book = os.path.join(folder, "book")
        subprocess.run([sys.executable, generator, "2000", book], check=True)
        qif = os.path.join(book, "household.qif")
        with open(os.path.join(book, "expected.json")) as f:
            expected = json.load(f)
        expected["balances"] = {name: Decimal(amount) for name, amount in expected["balances"].items()}
        leaf_categories = set(expected["categories"])
        zero = {name: Decimal(0) for name, _ in ACCOUNTS}

        # The four accounts: a tab each, every balance right after importing every tab.
        doc = os.path.join(folder, "Household.mirvodoc")
        check("document made", make_document(probe, doc, ACCOUNTS))
        first = import_file(probe, doc, qif, "import")
        check("first import answered", first.get("ok"))
        reviews = first.get("result", {}).get("reviews", [])
        check("one review per register, each for its account",
              sorted((r["label"], r["account"]) for r in reviews) == sorted((n, n) for n, _ in ACCOUNTS))
        check("every pending item ticked and imported",
              all(r["pending"] > 0 and r["pending"] == r["ticked"] == r["imported"] for r in reviews))
        # The file writes each transfer in both its registers; the clean-up
        # leaves one leg, so the book's transactions are pending once each.
        check("each transaction pending once", sum(r["pending"] for r in reviews) == expected["transactions"])
        check("one save per tab", first.get("result", {}).get("saves") == len(ACCOUNTS))
        check("every balance as the book says", balances(probe, doc) == expected["balances"])
        made = categories(probe, doc)
        check("each category made once", leaf_categories <= set(made)
              and all(name in leaf_categories or any(c.startswith(name + ":") for c in leaf_categories)
                      for name in made))

        # The same file again: everything is there already.
        again = import_file(probe, doc, qif, "import")
        check("second import answered", again.get("ok"))
        second = again.get("result", {}).get("reviews", [])
        check("the same reviews", [(r["label"], r["pending"]) for r in second]
              == [(r["label"], r["pending"]) for r in reviews])
        check("every pending item matched, nothing ticked or imported",
              all(r["ticked"] == 0 and r["imported"] == 0 for r in second))
        check("balances unchanged", balances(probe, doc) == expected["balances"])

        # Cancelling every tab changes nothing.
        fresh = os.path.join(folder, "Fresh.mirvodoc")
        check("fresh document made", make_document(probe, fresh, ACCOUNTS))
        cancelled = import_file(probe, fresh, qif, "cancel")
        check("cancel answered", cancelled.get("ok"))
        check("cancel imports and saves nothing",
              cancelled.get("result", {}).get("saves") == 0
              and all(r["imported"] == 0 for r in cancelled.get("result", {}).get("reviews", [])))
        check("cancel leaves the balances", balances(probe, fresh) == zero)

        # Names are matched ignoring case; a register whose account the
        # document lacks waits, labelled by the file, and the others still
        # get theirs (the wallet holds no transfers).
        partial = os.path.join(folder, "Partial.mirvodoc")
        check("partial document made", make_document(probe, partial, [("CHECKING", 0), ("savings", 1), ("Visa", 2)]))
        answer = import_file(probe, partial, qif, "import")
        check("partial import answered", answer.get("ok"))
        waiting = [r for r in answer.get("result", {}).get("reviews", []) if r["account"] is None]
        check("the wallet's review waits under the file's name",
              [(r["label"], r["pending"], r["imported"]) for r in waiting] == [("household.qif", 0, 0)])
        check("the other accounts by their own spelling",
              balances(probe, partial) == {"CHECKING": expected["balances"]["Checking"],
                                           "savings": expected["balances"]["Savings"],
                                           "Visa": expected["balances"]["Visa"]})

        # A file of one register keeps the one review, here with no account
        # selected: nothing pending until one is chosen.
        single = os.path.join(folder, "single.qif")
        with open(single, "w") as f:
            f.write("!Account\nNSavings\nTBank\n^\n!Type:Bank\nD01/25/2006\nT10.00\nPBank\nLInterest\n^\n")
        answer = import_file(probe, fresh, single, "import")
        check("one register: one review without an account",
              answer.get("result", {}).get("reviews") == [
                  {"label": "", "account": None, "pending": 0, "ticked": 0, "imported": 0}])

        # Bad requests change nothing.
        for name, request in [
            ("a missing file", {"file": os.path.join(folder, "gone.qif"), "finish": "import"}),
            ("not a QIF file", {"file": os.path.join(book, "household.ledger"), "finish": "import"}),
            ("an unknown finish", {"file": qif, "finish": "later"}),
        ]:
            bad, = run(probe, [dict({"op": "import.file", "path": fresh}, **request)])
            check(f"{name} is an error", not bad.get("ok") and bad.get("error"))
        check("bad requests leave the balances", balances(probe, fresh) == zero)

    return check.report("import.file")


if __name__ == "__main__":
    sys.exit(main())
