#!/usr/bin/env python3
"""The loan setup sheet through the probe on a real document: the balance
owed read positive, the preview to zero, percentage rates, the term refused
with OK keeping the sheet, extra principal from the principal line, Cancel,
and a new loan whose balance reaches the document.
Run as: loan_setup_ops_test.py <probe>."""
import os
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()
    os.environ["TZ"] = "UTC"

    with tempfile.TemporaryDirectory() as folder:
        os.environ["MIRVO_CALENDAR_STORE"] = folder + "/calendars"
        doc = folder + "/Loans.mirvodoc"
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Mortgage", "type": 10, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Car Loan", "type": 8, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Mortgage Interest", "debit": True},
            {"op": "doc.addTransaction", "path": doc, "date": "2025-01-02", "title": "Loan",
             "lines": [{"account": "Mortgage", "amount": "-100000.00"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2025-01-02", "title": "Car",
             "lines": [{"account": "Car Loan", "amount": "-10.00"}]},
            {"op": "doc.loan", "path": doc, "account": "Mortgage", "lenderName": "First Bank",
             "interestRate": "0.06", "minimumPayment": "599.55", "paymentInterval": 0,
             "totalNumberOfPayments": 360, "interestCategory": "Mortgage Interest"},
        ])
        check("setup", all(a.get("ok") for a in setup))

        preview, = run(probe, [{"op": "loan.setup", "path": doc, "account": "Mortgage", "end": "cancel"}])
        p = preview.get("result", {})
        check("the balance owed reads positive", p.get("remainingPrinciple") == "100000.00")
        check("the next payment's split", (p.get("nextInterestPaymentAmount"), p.get("nextPrincipalPaymentAmount"))
              == ("500.00", "99.55"))
        rows = p.get("rows", [])
        check("the first row", rows[:1] == [[1, "500.00", "99.55", "99900.45"]])
        check("rows numbered from 1 down to a zero balance",
              [r[0] for r in rows] == list(range(1, len(rows) + 1)) and rows and rows[-1][3] == "0.00"
              and len(rows) >= 360)
        check("the principal repaid is the balance",
              sum(Decimal(r[2]) for r in rows) == Decimal("100000.00"))
        check("cancel keeps the stored terms", (p.get("loan") or {}).get("interestRate") == "0.06"
              and p.get("refused") == [] and p.get("template") is None)

        rates = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Mortgage", "fields": {"rate": r}, "end": "ok"}
            for r in ("1", "0.5", "6")])
        check("percent fields store fractions",
              [a["result"]["loan"]["interestRate"] for a in rates] == ["0.01", "0.005", "0.06"])
        check("a 1 % loan pays 83.33 interest first", rates[0]["result"]["nextInterestPaymentAmount"] == "83.33")
        bad = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Mortgage", "fields": {"rate": r, "lender": "Other"}, "end": "ok"}
            for r in ("-1", "100")])
        check("negative and 100 % refused, nothing applied",
              [(a["result"]["refused"], a["result"]["loan"]["interestRate"], a["result"]["loan"]["lenderName"])
               for a in bad] == [(["rate"], "0.06", "First Bank")] * 2)

        terms = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Mortgage", "fields": {"term": t}, "end": "ok"}
            for t in ("0", "12.5", "240")])
        check("term: 0 and fractions refused, OK keeps the sheet",
              [(a["result"]["refused"], a["result"]["loan"]["totalNumberOfPayments"]) for a in terms]
              == [(["term"], 360), (["term"], 360), ([], 240)])

        paid, = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Mortgage", "now": "2025-05-20",
             "fields": {"payFrom": "Checking"}, "principalLine": "149.55", "end": "ok"}])
        r = paid.get("result", {})
        template = r.get("template") or {}
        check("a principal line of 149.55 is 50.00 extra", r.get("additionalPrincipalAmount") == "50.00")
        check("the scheduled payment carries it",
              (template.get("type"), Decimal(template.get("amount", "0")))
              == ("Transfer", Decimal("-649.55"))
              and [Decimal(l["amount"]) for l in template.get("lines", [])] == [Decimal("149.55"), Decimal("500.00")])
        check("the terms point at the template", (r.get("loan") or {}).get("template") == template.get("uniqueID"))

        fresh, = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Car Loan", "now": "2025-05-20",
             "fields": {"lender": "Car Bank", "rate": "6", "payment": "599.55", "interval": 0, "term": 48,
                        "balance": "25000", "interestCategory": "Mortgage Interest"}, "end": "ok"}])
        f = fresh.get("result", {})
        check("a new loan reads the typed balance", (f.get("remainingPrinciple"), f.get("nextInterestPaymentAmount"))
              == ("25000.00", "125.00"))
        check("its terms are stored", ((f.get("loan") or {}).get("lenderName"), (f.get("loan") or {}).get("interestRate"))
              == ("Car Bank", "0.06"))
        again, = run(probe, [{"op": "loan.setup", "path": doc, "account": "Car Loan", "end": "cancel"}])
        check("its balance reached the document's opening line", again["result"]["remainingPrinciple"] == "25000.00")

        refused = run(probe, [
            {"op": "loan.setup", "path": doc, "account": "Checking"},
            {"op": "loan.setup", "path": doc, "account": "Mortgage", "end": "later"},
        ])
        check("a checking account carries no loan and a bad end is malformed",
              [a.get("ok") for a in refused] == [False, False])

    return check.report("loan setup ops")


if __name__ == "__main__":
    sys.exit(main())
