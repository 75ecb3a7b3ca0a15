#!/usr/bin/env python3
"""The income and expense report through the probe: slices with their
children rolled in, "Other", "Uncategorized" on each side, bars per month with
a partial first month, the regions, and drill-downs from a category to its
children and on to its transactions, and from a bar to its month.
Run as: report_income_expense_ops_test.py <probe>."""
import json
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def pay(doc, date, amount, category=None, title="Shop"):
    lines = [{"account": "Checking", "amount": amount}]
    if category:
        lines.append({"account": category, "amount": str(-float(amount))})
    return {"op": "doc.addTransaction", "path": doc, "date": date, "title": title, "currency": "USD", "lines": lines}


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        ]
        for name in ["Food", "Food:Dining", "Salary", "Rent"] + ["K%02d" % i for i in range(1, 10)]:
            setup.append({"op": "doc.addCategory", "path": doc, "fullName": name, "debit": True})
        setup += [
            pay(doc, "2024-01-20", "-40", "Food"),
            pay(doc, "2024-02-03", "-25.5", "Food:Dining"),
            pay(doc, "2024-02-10", "-900", "Rent"),
            pay(doc, "2024-01-31", "3000", "Salary"),
            pay(doc, "2024-02-12", "-7"),
            pay(doc, "2024-02-13", "2"),
        ] + [pay(doc, "2024-02-%02d" % (i + 1), "-%d" % i, "K%02d" % i) for i in range(1, 10)]
        ask(PROBE, setup)
        request = {"path": doc, "start": "2024-01-15", "end": "2024-03-01", "uncategorized": True}
        report, only, by_category, by_bar, by_slice, nothing = ask(PROBE, [
            dict(request, op="report.incomeExpense", title="Home"),
            dict(request, op="report.incomeExpense", categories=["Food:Dining", "Salary"], uncategorized=False),
            dict(request, op="report.click", report="incomeExpense", clicks=[{"pie": "expense_pie_chart", "slice": 1},
                                                                             {"pie": "expense_pie_chart", "slice": 1}]),
            dict(request, op="report.click", report="incomeExpense", clicks=[{"bar": 1}]),
            dict(request, op="report.click", report="incomeExpense", clicks=[{"pie": "income_pie_chart", "slice": 0}]),
            dict(request, op="report.click", report="incomeExpense", clicks=[{"row": 0}]),
        ])
        opened, leaf, listed = ask(PROBE, [
            dict(request, op="report.incomeExpense", root="Food"),
            dict(request, op="report.incomeExpense", root="Rent"),
            {"op": "doc.reports", "path": doc, "password": None},
        ])

    got = report.get("result", {})
    expenses = got.get("expenses", [])
    titles = [s["title"] for s in expenses]
    check(f"ten slices, the largest first, Other last: {titles}", len(titles) == 10 and titles[0] == "Rent"
          and titles[1] == "Food" and titles[-1] == "Other")
    if expenses:
        check(f"a parent's slice holds its child's: {expenses[1]}", expenses[1]["convertedAmount"] == "65.5"
              and expenses[1]["account"] == "Food" and expenses[1]["expense"] is True and expenses[1]["type"] == 0)
        check(f"Other: {expenses[-1]}", expenses[-1]["type"] == 1 and expenses[-1]["account"] is None)
    check(f"folded into Other: {got.get('otherExpenses')}", len(got.get("otherExpenses", [])) == 3)
    incomes = got.get("incomes", [])
    check(f"income and uncategorized income apart: {incomes}",
          [(s["title"], s["convertedAmount"]) for s in incomes] == [("Salary", "3000"), ("Uncategorized", "2")])
    check(f"months: {got.get('intervalType')} {got.get('intervalCount')} {got.get('dates')}",
          got.get("intervalType") == 2 and got.get("intervalCount") == 2
          and got.get("dates") == ["2024-02-01", "2024-03-01"])
    periods = got.get("periods", [])
    check(f"bars per month: {periods}", len(periods) == 2 and periods[0]["label"] == "January\n(partial)"
          and periods[0]["expenses"] == "-40" and periods[0]["income"] == "3000" and periods[1]["label"] == "February")
    pies = got.get("pies", {})
    check(f"pie titles: {pies}", pies.get("expense", {}).get("title", "").startswith("Expenses\n")
          and len(pies.get("income", {}).get("legends", [])) == 2)
    regions = got.get("regions", {})
    check(f"regions: {regions}", regions.get("report_title") == "Home - Income & Expense Report"
          and regions.get("bar_chart") is True and regions.get("expense_table_0") is True
          and regions.get("none") is None and regions.get("report_description", "").startswith("Summary Between"))
    check(f"loaded through the event loop: {got.get('load')}",
          got.get("load") == {"first": False, "notices": 1, "again": True})

    got = only.get("result", {})
    check(f"a child reported alone has its full name: {got.get('expenses')}",
          [s["title"] for s in got.get("expenses", [])] == ["Food:Dining"])
    check(f"no uncategorized: {got.get('incomes')}", [s["title"] for s in got.get("incomes", [])] == ["Salary"])

    got = by_category.get("result", {})
    data = got.get("data", {})
    check(f"category, then its transactions: {got.get('layout')}", got.get("layout") == "transactions_layout")
    check(f"the child's transactions: {data.get('title')} {len(data.get('rows', []))}",
          data.get("title") == "Food:Dining" and len(data.get("rows", [])) == 2)

    got = by_bar.get("result", {})
    data = got.get("data", {})
    check(f"a bar opens its month: {got.get('layout')} {data.get('dates')}",
          got.get("layout") == "expense_report_layout" and data.get("dates") == ["2024-03-01"]
          and data.get("regions", {}).get("bar_chart") is None
          and "Uncategorized" not in [s["title"] for s in data.get("expenses", [])])

    got = by_slice.get("result", {})
    check(f"an income slice lists its transactions: {got.get('layout')}", got.get("layout") == "transactions_layout"
          and got.get("data", {}).get("title") == "Salary")
    check(f"nothing pushed: {nothing}", nothing.get("result") == {"layout": None})

    got = opened.get("result", {})
    check(f"a root is the report its slice opens: {got.get('expenses')}",
          [(s["title"], s["convertedAmount"]) for s in got.get("expenses", [])] == [("Food", "40"), ("Food:Dining", "25.5")])
    check(f"a category without children opens its transactions, not a report: {leaf}", leaf.get("ok") is False)
    reports = listed.get("result", {})
    check(f"the assistant's reports were made in copies: {reports}",
          listed.get("ok") and "Home" not in json.dumps(reports))
    return check.report("report.incomeExpense")


if __name__ == "__main__":
    sys.exit(main())
