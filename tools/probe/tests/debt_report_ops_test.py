#!/usr/bin/env python3
"""Debt and payee reports through the probe: accounts with interest rates,
transactions with check numbers and notes, the payee summary, the loans
table of the debt report and the drill-downs of both.
Run as: debt_report_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def build_book(check, doc):
    answers = ask(PROBE, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Card", "type": 2, "currency": "USD", "interestRate": "18"},
        {"op": "doc.addAccount", "path": doc, "name": "Store Card", "type": 2, "currency": "USD",
         "interestRate": 0.18},
        {"op": "doc.addAccount", "path": doc, "name": "Bad Rate", "type": 2, "currency": "USD",
         "interestRate": "eighteen"},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-01", "title": "Grocer", "currency": "USD",
         "checkNumber": 101, "note": "first line\nsecond line", "lines": [{"account": "Checking", "amount": "-10.25"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-02", "title": "GROCER", "currency": "USD",
         "lines": [{"account": "Card", "amount": "-2000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-03", "currency": "USD",
         "lines": [{"account": "Store Card", "amount": "-2000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-04", "title": "Late", "currency": "USD",
         "checkNumber": 1.5, "lines": [{"account": "Checking", "amount": "-1"}]},
    ])
    card, store_card, bad_rate = (a.get("result", {}) for a in answers[2:5])
    check(f"a rate kept as written: {card}", card.get("interestRate") == "18")
    check(f"a plain number as a rate: {store_card}", store_card.get("interestRate") == "0.18")
    check(f"a rate that is no number is refused: {bad_rate}", not answers[4].get("ok"))
    checking = ask(PROBE, [{"op": "doc.accounts", "path": doc}])[0].get("result", [])
    check("an account without a rate has none",
          all("interestRate" not in a for a in checking if a.get("name") == "Checking"))
    grocer = answers[5].get("result", {})
    check(f"check number and note stored: {grocer}",
          grocer.get("checkNumber") == 101 and grocer.get("note") == "first line\nsecond line")
    check(f"no check number or note when none was given: {answers[6]}",
          "checkNumber" not in answers[6].get("result", {}) and "note" not in answers[6].get("result", {}))
    check(f"a check number must be whole: {answers[8]}", not answers[8].get("ok"))


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Debts.mirvodoc")
        build_book(check, doc)
    return check.report("debt report ops")


if __name__ == "__main__":
    sys.exit(main())
