#!/usr/bin/env python3
"""The expense timeline, category detail and forecast through the probe: the
rows and tables of thirteen months, a click down to one month's
transactions, a loader joining a running load, amounts without an exchange
rate, the detail listing with a forecast posting, and the daily forecast with
its asks and clicks.
Run as: report_timeline_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def pay(doc, date, amount, category=None, title="Shop", account="Checking", currency="USD"):
    lines = [{"account": account, "amount": amount}]
    if category:
        lines.append({"account": category, "amount": str(-float(amount))})
    return {"op": "doc.addTransaction", "path": doc, "date": date, "title": title, "currency": currency,
            "lines": lines}


def build(doc):
    setup = [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Euros", "type": 0, "currency": "EUR"},
    ]
    for name, debit in (("Food", True), ("Food:Dining", True), ("Salary", False), ("Travel", True)):
        setup.append({"op": "doc.addCategory", "path": doc, "fullName": name, "debit": debit})
    setup += [
        pay(doc, "2024-01-05", "3000", "Salary", "Employer"),
        pay(doc, "2024-01-20", "-40", "Food", "Market"),
        pay(doc, "2024-06-03", "-25.50", "Food:Dining", "Bistro"),
        pay(doc, "2024-06-30", "-4.50", "Food:Dining", "Cafe"),
        pay(doc, "2025-01-10", "-60", "Food", "Market"),
        pay(doc, "2024-03-02", "-100", "Travel", "Hotel", account="Euros", currency="EUR"),
        {"op": "doc.addTemplate", "path": doc, "title": "Rent", "amount": "-700",
         "lines": [{"account": "Food", "amount": "700"}],
         "schedules": [{"account": "Checking", "nextDate": "2025-01-20", "interval": 2, "multiplier": 1,
                        "unlimited": True, "posts": 0, "reminder": False}]},
    ]
    answers = ask(PROBE, setup)
    failed = [a for a in answers if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: {failed}")


def check_timeline(check, doc):
    base = {"op": "report.timeline", "path": doc, "start": "2024-01-01", "end": "2025-02-01", "currency": "USD",
            "accounts": ["Checking", "Euros"]}
    answer, = ask(PROBE, [dict(base, ask={"expense_table_0": {"active": [[6, 0, 1, 1], [6, 5, 1, 1], [0, 5, 1, 1]],
                                                                "breaks": [[0, 10], [5, 2]]}},
                               clicks=[{"region": "expense_table_0", "column": 6, "row": 5}], reload="during")])
    check("timeline: answered", answer.get("ok"), answer)
    if not answer.get("ok"):
        return
    result = answer["result"]
    rows = result["rows"]
    check("timeline: thirteen months in tables of 6, 6 and 1",
          rows["intervalType"] == 2 and rows["intervalCount"] == 13 and rows["tables"] == [[0, 6], [6, 6], [12, 1]],
          rows)
    titles = [(r["title"], r["rowType"], r["total"]) for r in rows["rows"]]
    check("timeline: the rows in their sections, the parent's summary over its children",
          titles == [("Income", 2, "0"), ("Salary", 0, "3000"), ("Income Total", 3, "3000"),
                     ("Expenses", 2, "0"), ("Food", 0, "-130"), ("Food:Dining", 1, "-30"), ("Food - Other", 1, "-100"),
                     ("Travel", 0, "-100"), ("Expenses Total", 3, "-230"), ("TOTAL", 4, "2770")], titles)
    dining = rows["rows"][5]
    check("timeline: June holds both dining amounts", dining["amounts"][5] == "-30", dining)
    regions = result["regions"]
    check("timeline: the third table has the total column",
          regions["expense_table_2"]["headers"] == ["Category", "January", "Total"], regions.get("expense_table_2"))
    check("timeline: the titles name their months",
          regions["expense_table_0"]["title"] == "Income & Expenses January-June"
          and regions["expense_table_2"]["title"] == "Income & Expenses January")
    check("timeline: no fourth table", regions.get("expense_table_3") is None)
    check("timeline: column widths 190, then the widest table's share",
          regions["expense_table_0"]["widths"][:2] == [190, (600 - 190) / 6], regions["expense_table_0"]["widths"])
    check("timeline: a heading is not active, a child's cell is, its name the whole row",
          regions["expense_table_0"]["active"] == [None, [6, 5, 1, 1], [0, 5, 7, 1]], regions["expense_table_0"])
    check("timeline: the page break keeps the children with their parent",
          regions["expense_table_0"]["breaks"] == [8, 7], regions["expense_table_0"]["breaks"])
    check("timeline: no rate from EUR to USD, and the description says so",
          result["missingRates"] == [["EUR", "USD"]]
          and "without an exchange rate (EUR/USD)" in regions["report_description"]["text"], regions["report_description"])
    load = result["load"]
    check("timeline: the joining loader waits and each is told once",
          load["first"] is False and load["during"] is False and load["notices"] == [1, 1], load)
    pushed = result["pushed"]
    check("timeline: a June cell lists June's dining", len(pushed) == 1
          and pushed[0]["class"] == "QVTExpenseTableReportLineItemSubreportData"
          and pushed[0]["layout"] == "transactions_layout" and pushed[0]["title"] == "Food:Dining"
          and [li["date"] for li in pushed[0]["lineItems"]] == ["2024-06-03", "2024-06-30"], pushed)

    single, bad, unknown = ask(PROBE, [
        dict(base, categories=["Food"], includeUncategorized=True),
        dict(base, reload="twice"),
        dict(base, categories=["Nothing"]),
    ])
    check("timeline: without a joining loader the first alone is told",
          single.get("ok") and single["result"]["load"] == {"first": False, "during": None, "notices": [1, 0]},
          single.get("result", {}).get("load"))
    check("timeline: only Food, its sub-category checked with it, and the uncategorized rows", single.get("ok") and [
        r["title"] for r in single["result"]["rows"]["rows"]] == [
        "Income", "Uncategorized", "Income Total", "Expenses", "Food", "Food:Dining", "Food - Other", "Uncategorized",
        "Expenses Total", "TOTAL"],
        single)
    check("timeline: a bad reload is a malformed request", not bad.get("ok"))
    check("timeline: an unknown category is a malformed request", not unknown.get("ok"))


def check_category_detail(check, doc):
    base = {"op": "report.categoryDetail", "path": doc, "start": "2025-01-01", "end": "2025-02-01",
            "currency": "USD", "accounts": ["Checking"], "categories": ["Food"]}
    posted, forecast = ask(PROBE, [
        dict(base, clicks=[{"region": "category_detail", "column": 3, "row": 5}]),
        dict(base, includeScheduled=True, clicks=[{"region": "category_detail", "column": 0, "row": 6},
                                                 {"region": "category_detail", "column": 0, "row": 3}]),
    ])
    check("category: answered", posted.get("ok") and forecast.get("ok"), (posted, forecast))
    if not (posted.get("ok") and forecast.get("ok")):
        return
    rows = [(r["title"] or r["payee"], r["rowType"], r["amount"]) for r in posted["result"]["rows"]]
    # Food has a subcategory, so its own line items stand under "Food - Other".
    check("category: a heading, its transaction and its totals under the expenses",
          rows == [("Income", 7, "0"), ("Total Income", 6, "0"), ("Expenses", 7, "0"), ("Food", 0, "-60"),
                   ("Food - Other", 1, "-60"), ("Market", 2, "-60"), ("Total Food - Other", 5, "-60"),
                   ("Total Food", 4, "-60"), ("Total Expenses", 6, "-60"),
                   ("TOTAL INCOME & EXPENSES", 6, "-60")], rows)
    check("category: a posted transaction is shown", posted["result"]["displayed"] == posted["result"]["rows"][5]["lineItem"]
          and posted["result"]["alert"] is None, posted["result"])
    frows = forecast["result"]["rows"]
    check("category: the schedule's posting is listed", [r["payee"] for r in frows if r["rowType"] == 2] == ["Market", "Rent"],
          frows)
    check("category: a forecast posting is explained, a heading does nothing",
          forecast["result"]["alert"] == {"message": "Forecasted Transaction", "informative":
                                          "This transaction was created from a scheduled transaction and has not yet "
                                          "been posted to your account register."}
          and forecast["result"]["displayed"] is None, forecast["result"])
    check("category: seven headers", forecast["result"]["regions"]["category_detail"]["headers"] == [
        "Date", "Account", "Num.", "Payee", "Memo", "Category", "Amount"])


def check_forecast(check, doc):
    answer, = ask(PROBE, [{"op": "report.forecast", "path": doc, "start": "2024-06-01", "end": "2024-07-03",
                           "currency": "USD", "accounts": ["Checking"],
                           "ask": {"line_graph": {"indicator": [[3, 1]], "details": [[0, 10]]}},
                           "clicks": [{"region": "line_graph", "line": 0, "point": 10}]}])
    check("forecast: answered", answer.get("ok"), answer)
    if not answer.get("ok"):
        return
    result = answer["result"]
    line = result["rows"]["lines"][0]
    days = line["days"]
    check("forecast: 32 days, day 0 the opening balance, quiet days empty", len(days) == 32
          and days[0]["date"] is None and days[0]["count"] == 0
          and [float(days[0][k]) for k in ("closing", "high", "low")] == [2960] * 3
          and days[1] is None and float(days[2]["closing"]) == 2934.5 and float(days[2]["low"]) == 2934.5
          and float(days[2]["high"]) == 2960 and days[2]["count"] == 1 and days[2]["date"] == "2024-06-04", days[:3])
    summary = result["rows"]["summary"][0]
    check("forecast: the summary", summary["title"] == "Checking" and summary["accountID"] == line["accountID"]
          and [float(summary[k]) for k in ("start", "low", "high", "end")] == [2960, 2930, 2960, 2930], summary)
    chart = result["regions"]["line_graph"]
    check("forecast: eight label points for 32 days", chart["labelPoints"] == [0, 4, 8, 13, 17, 22, 26, 31], chart)
    check("forecast: the axis holds zero", chart["axis"][0] <= 0 <= chart["axis"][1], chart["axis"])
    check("forecast: the indicator snaps to the active day and the quiet ones after it",
          chart["indicator"] == [[2, 27]], chart["indicator"])
    check("forecast: a quiet day's details are the last active day's",
          len(chart["details"]) == 1 and chart["details"][0][0::2] == ["balance:", "high:", "low:"], chart["details"])
    pushed = result["pushed"]
    check("forecast: the click lists from the last active day to the clicked one", len(pushed) == 1
          and pushed[0]["class"] == "QVTForecastReportLineItemTableData"
          and [li["date"] for li in pushed[0]["lineItems"]] == ["2024-06-03"], pushed)


def explained(checks):
    """A check that prints what it saw when it fails."""
    def check(name, condition, seen=None):
        if not condition and seen is not None:
            print(f"{name}: saw {seen}")
        checks(name, condition)
    return check


def main():
    checks = Checks()
    check = explained(checks)
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        build(doc)
        check_timeline(check, doc)
        check_category_detail(check, doc)
        check_forecast(check, doc)
    return checks.report("timeline, category detail and forecast ops")


if __name__ == "__main__":
    sys.exit(main())
