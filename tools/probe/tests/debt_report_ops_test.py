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


PERIOD = {"start": "2024-01-01", "end": "2025-01-01"}


def check_payees(check, doc):
    payees, drill, nameless, past_end, wrong = ask(PROBE, [
        {"op": "report.payee", "path": doc, **PERIOD},
        {"op": "report.click", "report": "payee", "path": doc, **PERIOD, "clicks": [{"row": 1}]},
        {"op": "report.click", "report": "payee", "path": doc, **PERIOD, "clicks": [{"row": 0}]},
        {"op": "report.click", "report": "payee", "path": doc, **PERIOD, "clicks": [{"row": 9}]},
        {"op": "report.click", "report": "payees", "path": doc, **PERIOD, "clicks": []},
    ])
    result = payees.get("result", {})
    rows = [(r.get("payee"), r.get("amount")) for r in result.get("rows", [])]
    # Grocer and GROCER are one payee; the nameless transaction its own row.
    check(f"payee rows: {rows}", rows == [(None, "-2000"), ("Grocer", "-2010.25")]
          or rows == [(None, "-2000"), ("GROCER", "-2010.25")])
    check(f"the nameless row reads No Payee: {result.get('rows')}",
          result.get("rows", [{}])[0].get("cells", [None])[0] == "No Payee")
    check(f"loaded through the event loop: {result.get('load')}",
          result.get("load") == {"first": False, "notices": 1, "again": True})
    check(f"payee regions: {result.get('regions')}", result.get("regions", {}).get("report_title") == "Untitled - Payee Report"
          and result.get("regions", {}).get("payee_table") is True and result.get("regions", {}).get("none") is None)
    listed = drill.get("result", {})
    check(f"a payee lists its transactions: {listed}", listed.get("layout") == "transactions_layout"
          and len(listed.get("data", {}).get("rows", [])) == 4)
    check(f"the check number and note reach the list: {listed}",
          any("#101" in (cell or "") for row in listed.get("data", {}).get("rows", []) for cell in row))
    check(f"the nameless row lists its one transaction: {nameless}",
          len(nameless.get("result", {}).get("data", {}).get("rows", [])) == 2)
    check(f"a click past the last row pushes nothing: {past_end}", past_end.get("result") == {"layout": None})
    check(f"an unknown report is refused: {wrong}", not wrong.get("ok"))


def check_debts(check, doc):
    debts, schedule, heading = ask(PROBE, [
        {"op": "report.liability", "path": doc, **PERIOD, "accounts": ["Checking", "Card", "Store Card"]},
        {"op": "report.click", "report": "liability", "path": doc, **PERIOD,
         "accounts": ["Checking", "Card", "Store Card"], "clicks": [{"row": 2}]},
        {"op": "report.click", "report": "liability", "path": doc, **PERIOD,
         "accounts": ["Checking", "Card", "Store Card"], "clicks": [{"row": 0}]},
    ])
    rows = debts.get("result", {}).get("rows", [])
    check(f"two cards, a heading and three payoff rows each: {rows}", len(rows) == 8)
    if len(rows) == 8:
        # Last source account first; 18 and 0.18 give the same figures.
        check("last source account first", rows[0].get("account") == "Store Card" and rows[4].get("account") == "Card")
        strip = [{k: v for k, v in r.items() if k not in ("account", "title")} for r in rows]
        check(f"a rate of 18 reads as 0.18: {strip}", strip[:4] == strip[4:])
        check(f"the estimated minimum: {rows[1]}", rows[1].get("paymentAmount") == "50"
              and rows[1].get("title", "").endswith("/month (est. min. payment)") and rows[1].get("rowType") == 1)
        check(f"larger payments: {rows[2]} {rows[3]}", rows[2].get("paymentAmount") == "55"
              and rows[3].get("paymentAmount") == "63" and rows[3].get("paymentModifierIndex") == 2)
        check(f"a heading row: {rows[4]}", rows[4].get("rowType") == 0 and "18.000%" in rows[4].get("title", ""))
    result = debts.get("result", {})
    check(f"titles of the net worth side: {result.get('barChartTitle')} {result.get('tableTitle')}",
          result.get("barChartTitle") == "Liabilities for 12 Months"
          and result.get("tableTitle", "").startswith("Liabilities as of "))
    shown = schedule.get("result", {})
    payments = shown.get("data", {}).get("rows", [])
    check(f"a payoff row opens its schedule: {shown.get('layout')}", shown.get("layout") == "loan_payment_detail")
    check(f"the schedule pays 55 from 2000 at 1.5 % a month: {payments[:2]}",
          bool(payments) and payments[0] == [1, "30", "25", "1975"] and payments[-1][3] == "0")
    check(f"the schedule's subtitle: {shown.get('data', {}).get('subtitle')}",
          shown.get("data", {}).get("subtitle", "").startswith("Store Card at 18.000%, payment "))
    check(f"a heading row opens nothing: {heading}", heading.get("result") == {"layout": None})


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Debts.mirvodoc")
        build_book(check, doc)
        check_payees(check, doc)
        check_debts(check, doc)
    return check.report("debt report ops")


if __name__ == "__main__":
    sys.exit(main())
