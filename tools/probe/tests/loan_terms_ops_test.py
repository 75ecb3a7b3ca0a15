#!/usr/bin/env python3
"""Loan terms and their payment template through the probe on a real
document: terms made and read back, the payment built for a new loan, twice
a month and back, the split at each posting, a paid-off loan refused, the
edit protection and a deleted loan account. Run as: loan_terms_ops_test.py <probe>."""
import os
from decimal import Decimal
import sys
import tempfile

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
            {"op": "doc.addAccount", "path": doc, "name": "Escrow", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Mortgage Interest", "debit": True},
            {"op": "doc.addTransaction", "path": doc, "date": "2025-01-02", "title": "Loan",
             "lines": [{"account": "Mortgage", "amount": "-100000.00"}]},
        ])
        check("setup", all(a.get("ok") for a in setup))

        refused, terms = run(probe, [
            {"op": "doc.loan", "path": doc, "account": "Checking"},
            {"op": "doc.loan", "path": doc, "account": "Mortgage", "lenderName": "First Bank", "interestRate": "0.06",
             "minimumPayment": "599.55", "paymentInterval": 0, "totalNumberOfPayments": None,
             "interestCategory": "Mortgage Interest", "nextPaymentDate": "2025-06-01"},
        ])
        check("no terms on a checking account", not refused.get("ok") and refused["error"]["code"] == 1003)
        t = terms.get("result", {})
        check("the terms as set", (t.get("account"), t.get("interestCategory"), t.get("lenderName"), t.get("interestRate"),
                                   t.get("minimumPayment"), t.get("totalNumberOfPayments"), t.get("nextPaymentDate"))
              == ("Mortgage", "Mortgage Interest", "First Bank", "0.06", "599.55", 1, "2025-06-01T00:00:00"))

        stale, = run(probe, [{"op": "doc.loan", "path": doc, "account": "Mortgage", "scheduleMatchTemplateID": "gone"}])
        check("a stored id kept as given, resolving to nothing",
              (stale["result"]["scheduleMatchTemplateID"], stale["result"]["schedule"]) == ("gone", None))
        run(probe, [{"op": "doc.loan", "path": doc, "account": "Mortgage", "scheduleMatchTemplateID": None}])

        applied, = run(probe, [
            {"op": "doc.loanApply", "path": doc, "account": "Mortgage", "payingAccount": "Checking", "interval": 0,
             "additional": [{"account": "Escrow", "amount": "100.00"}], "today": "2025-05-20"},
        ])
        a = applied.get("result", {})
        template = a.get("template") or {}
        lines = [(l["account"], l["amount"], l["variableAmount"]) for l in template.get("lines", [])]
        check("a Transfer titled by the lender", (template.get("type"), template.get("title"), template.get("amount"))
              == ("Transfer", "First Bank", "-699.55"))
        check("principal, interest and escrow lines", lines == [("Mortgage", "99.55", True),
                                                               ("Mortgage Interest", "500.00", False),
                                                               ("Escrow", "100.00", False)])
        schedules = template.get("schedules", [])
        check("one monthly schedule from the 1st of next month",
              [(s["account"], s["nextDate"], s["interval"], s["multiplier"]) for s in schedules]
              == [("Checking", "2025-06-01T00:00:00", 2, 1)])
        check("the total and the date editable", (a.get("total"), a.get("canEditNextDate"), a.get("error"))
              == ("699.55", True, None))

        twice, back = run(probe, [
            {"op": "doc.loanApply", "path": doc, "account": "Mortgage", "interval": 1},
            {"op": "doc.loanApply", "path": doc, "account": "Mortgage", "interval": 0},
        ])
        both = sorted(twice["result"]["template"]["schedules"], key=lambda s: s["nextDate"])
        check("twice a month: days 1 and 15 from the paying account, date locked",
              [(s["account"], s["nextDate"], s["interval"]) for s in both]
              == [("Checking", "2025-06-01T00:00:00", 2), ("Checking", "2025-06-15T00:00:00", 2)]
              and twice["result"]["canEditNextDate"] is False)
        check("back to monthly deletes the second",
              [s["uniqueID"] for s in back["result"]["template"]["schedules"]] == [schedules[0]["uniqueID"]] if schedules else False)

        posted = run(probe, [
            {"op": "doc.post", "path": doc, "schedule": schedules[0]["uniqueID"]},
            {"op": "doc.post", "path": doc, "schedule": schedules[0]["uniqueID"]},
        ])
        amounts = [{l["account"]: Decimal(l["amount"]) for l in p["result"]["transaction"]["lines"]} for p in posted]
        check("each posting splits from the balance owed",
              [(m.get("Mortgage"), m.get("Mortgage Interest"), m.get("Checking")) for m in amounts]
              == [(Decimal("99.55"), Decimal("500.00"), Decimal("-699.55")),
                  (Decimal("100.05"), Decimal("499.50"), Decimal("-699.55"))])

        edit, ordinary = run(probe, [
            {"op": "doc.canEditTemplate", "path": doc, "template": template.get("uniqueID", "")},
            {"op": "doc.addTemplate", "path": doc, "title": "Gift", "lines": [{"account": "Mortgage", "amount": "50"}]},
        ])
        error = edit["result"]["error"] or {}
        check("the payment template is not editable", edit["result"]["editable"] is False
              and (error.get("domain"), error.get("code"), error.get("message"), error.get("recoverySuggestion"))
              == ("TransactionTemplateLinkedToLoanError", 137, "Transaction Template Not Editable",
                  'Edit the loan details of account "Mortgage" to change the template.'))
        gift, = run(probe, [{"op": "doc.canEditTemplate", "path": doc, "template": ordinary["result"]["uniqueID"]}])
        check("nor any template into the loan account", gift["result"]["editable"] is False)

        # Paid off: the last running balance is 0.
        paid = run(probe, [
            {"op": "doc.addTransaction", "path": doc, "date": "2025-08-01", "title": "Payoff",
             "lines": [{"account": "Mortgage", "amount": "99800.40"}]},
            {"op": "doc.loanApply", "path": doc, "account": "Mortgage", "additional": []},
            {"op": "doc.post", "path": doc, "schedule": schedules[0]["uniqueID"]},
            {"op": "doc.templates", "path": doc, "payee": "First Bank", "whole": True},
        ])
        check("a paid-off loan posts nothing", paid[2].get("ok") and paid[2]["result"]["transaction"] is None)
        left = paid[3]["result"]["templates"][0] if paid[3].get("ok") else {}
        check("its lines cleared and its amount 0", (left.get("amount"), [l["amount"] for l in left.get("lines", [])])
              == ("0", [None, None]))

        deleted = run(probe, [
            {"op": "doc.deleteAccount", "path": doc, "account": "Mortgage"},
            {"op": "doc.templates", "path": doc, "payee": "First Bank", "whole": True},
        ])
        check("a deleted loan account takes the payment's schedules",
              deleted[0].get("ok") and deleted[1]["result"]["templates"][0]["schedules"] == [])

    return check.report("loan terms ops")


if __name__ == "__main__":
    sys.exit(main())
