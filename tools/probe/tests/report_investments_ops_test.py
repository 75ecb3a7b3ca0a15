#!/usr/bin/env python3
"""The investment reports through the probe: the summary's rows, lists and
slices from trades across two lots, a missing rate named, loaders told once,
the holdings with their previous quote, drill-downs to the capital gains and
the security detail, and the account overview before and after a buy.
Run as: report_investments_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def trade(doc, date, kind, shares=None, price=None, income=None, account="Brokerage", security="ACM"):
    line = {"account": account, "security": security, "distribution": 1}
    if shares is not None:
        line["shares"] = shares
    if price is not None:
        line["price"] = price
    if income is not None:
        line["income"] = income
    return {"op": "doc.addTransaction", "path": doc, "date": date, "type": kind, "lines": [line]}


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = ask(PROBE, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Paris", "type": 4, "currency": "EUR"},
            {"op": "doc.addSecurity", "path": doc, "name": "Acme", "symbol": "ACM", "currency": "USD", "type": 1, "riskType": 2},
            {"op": "doc.addSecurity", "path": doc, "name": "Total", "symbol": "TTE", "currency": "EUR", "type": 1, "riskType": 1},
            trade(doc, "2025-01-10", "Buy", "10", "10"),
            trade(doc, "2025-09-01", "Buy", "10", "20"),
            trade(doc, "2026-01-11", "Sell", "-15", "30"),
            trade(doc, "2026-02-01", "Dividend", income="12.50"),
            trade(doc, "2026-03-01", "Interest Income", income="1.25"),
            trade(doc, "2026-02-01", "Dividend", income="7", account="Paris", security="TTE"),
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Charity", "taxable": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Groceries"},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-02-03", "type": "Withdrawal",
             "lines": [{"account": "Checking", "amount": "-40"}, {"account": "Charity", "amount": "40"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-02-04", "type": "Withdrawal",
             "lines": [{"account": "Checking", "amount": "-25.50"}, {"account": "Groceries", "amount": "25.50"}]},
            {"op": "doc.addPrices", "path": doc, "security": "ACM", "prices": [
                {"date": "2025-12-31", "close": "25"}, {"date": "2026-06-29", "close": "38"},
                {"date": "2026-06-30", "close": "40"}]},
        ])
        check("the book is made: " + str([a for a in setup if not a.get("ok")]), all(a.get("ok") for a in setup))
        usd = {"path": doc, "start": "2026-01-01", "end": "2026-07-01", "currency": "USD"}
        summary, both, clicked, holdings, detail, overview, bad, tax, spent = ask(PROBE, [
            dict(usd, op="report.investments", accounts=["Brokerage"], reload="during"),
            dict(usd, op="report.investments", accounts=["Brokerage", "Paris"]),
            dict(usd, op="report.investments", accounts=["Brokerage"], clicks=[{"region": "capital_gains_summary_table",
                                                                               "column": 0, "row": 1}]),
            dict(usd, op="report.holdings", accounts=["Brokerage"],
                 ask={"securities_table": {"active": [[0, 1, 1, 1], [0, 3, 1, 1]]}}),
            dict(usd, op="report.holdings", accounts=["Brokerage"], clicks=[{"region": "securities_table",
                                                                            "column": 0, "row": 1}]),
            {"op": "report.accountOverview", "path": doc, "account": "Brokerage", "now": "2026-06-15T12:00:00Z",
             "edit": {"addTransaction": trade(doc, "2026-06-01", "Buy", "3", "25")}},
            {"op": "report.accountOverview", "path": doc, "account": "Nobody", "now": "2026-06-15T12:00:00Z"},
            dict(usd, op="report.tax", accounts=["Brokerage"], reload="during",
                 clicks=[{"region": "capital_gains_summary_table", "column": 0, "row": 7}]),
            dict(usd, op="report.tax", accounts=["Checking"]),
        ])

    got = summary.get("result", {})
    rows = [(r["title"], r["amount"]) for r in got.get("rows", [])]
    check(f"summary rows: {rows}", rows == [("Realized Gains", None), ("Short Term", "50"), ("Long Term", "200"),
                                            ("Unrealized Gains", None), ("Short Term", "100"), ("Long Term", "0"),
                                            ("Income", None), ("Dividend", "12.5"), ("Interest", "1.25")])
    check(f"nine lists: {sorted(got.get('lists', {}))}", len(got.get("lists", {})) == 9
          and got["lists"].get("realizedShort") == [{"title": "Brokerage", "amount": "50"}])
    check(f"slices: {got.get('byClass')} {got.get('byRisk')}",
          got.get("byClass") == [{"title": "Stock", "securityType": 1, "amount": "200"}]
          and got.get("byRisk") == [{"title": "Growth", "securityRiskType": 2, "amount": "200"}])
    regions = got.get("regions", {})
    check(f"region kinds: {sorted((k, (v or {}).get('kind')) for k, v in regions.items())}",
          regions.get("securities_by_class", {}).get("kind") == "pie"
          and regions.get("net_worth_bar_chart", {}).get("kind") == "bar"
          and regions.get("capital_gains_summary_table", {}).get("kind") == "table"
          and regions.get("report_title", {}).get("text") == "Untitled - Investment Summary Report")
    check(f"a loader asking during the load and the first are told once: {got.get('load')}",
          got.get("load", {}).get("notices") == [1, 1])

    mixed = both.get("result", {})
    check(f"the euro account at 1, named: {mixed.get('missingRates')}", mixed.get("missingRates") == [["EUR", "USD"]]
          and "Some amounts were converted without an exchange rate (EUR/USD)."
          in mixed.get("regions", {}).get("report_subtitle", {}).get("text", ""))
    check(f"lists run last account first: {mixed.get('lists', {}).get('dividendIncome')}",
          [e["title"] for e in mixed.get("lists", {}).get("dividendIncome", [])] == ["Paris", "Brokerage"])

    pushed = clicked.get("result", {}).get("pushed", [])
    check(f"a realized row opens the capital gains: {[p.get('class') for p in pushed]}",
          len(pushed) == 1 and pushed[0]["class"] == "QVTCapitalGainsReportTableData")
    if pushed:
        sales = [r for r in pushed[0]["rows"] if r["rowType"] == 1]
        check(f"one row per lot sale: {sales}", [(s["longGain"], s["shortGain"], s["cost"]) for s in sales]
              == [("200", None, "100"), (None, "50", "100")] and all(s["lineItem"] for s in sales))

    held = holdings.get("result", {})
    acm = held.get("rows", [{}, {}])[1]
    check(f"holding: {acm}", acm.get("shares") == "5" and acm.get("value") == "200" and acm.get("costBasis") == "100"
          and acm.get("priceChange") == "2" and abs(acm.get("percentPriceChange", 0) - 2 / 38) < 1e-9
          and acm.get("fractionalGain") == 1)
    check(f"previous date: {held.get('previousDate')}", str(held.get("previousDate")).startswith("2026-06-29"))
    check(f"holding rows are active, totals not: {held.get('regions', {}).get('securities_table', {}).get('active')}",
          held.get("regions", {}).get("securities_table", {}).get("active") == [[0, 1, 8, 1], None])

    pages = detail.get("result", {}).get("pushed", [])
    check(f"a holding opens its detail: {pages}", len(pages) == 1 and pages[0]["class"] == "QVTSecurityDetailReportData"
          and pages[0]["rows"]["detail"].get("costPerShare") == "20"
          and any(r["rowType"] == 2 for r in pages[0]["rows"]["roi"]))

    page = overview.get("result", {})
    before = page.get("before", {})
    check(f"overview rows before: {[r['summary'] for r in before.get('rows', [])]}",
          [r["summary"] for r in before.get("rows", [])] == ["ACM - Acme", "Beg Mkt Value", "Sell", "Buy", "Sell",
                                                             "End Mkt Value", "Total"])
    check(f"after a buy the new shares show: {page.get('rows', [])[-2:]}",
          len(page.get("rows", [])) == 8 and page["rows"][-2]["shares"] == "8")
    pie = page.get("regions", {}).get("allocationPieChart", {})
    check(f"the pie: {pie}", pie.get("kind") == "pie" and [s["legend"] for s in pie.get("slices", [])] == ["Cash", "Acme"])
    bars = page.get("regions", {}).get("networthBarChart", {})
    check(f"twelve bars: {bars.get('groups')}", len(bars.get("groups", [])) == 12 and len(bars.get("values", [])) == 4)
    check(f"description: {page.get('regions', {}).get('descrptionText')}",
          page.get("regions", {}).get("descrptionText", {}).get("text", "").startswith("Report\n" + "*" * 85 + "\n"))
    check(f"an unknown account is refused: {bad}", bad.get("ok") is False)
    taxed = tax.get("result", {})
    check(f"the tax report: {taxed.get('regions', {}).get('report_title')} {taxed.get('load')}",
          taxed.get("regions", {}).get("report_title", {}).get("text") == "Untitled - Tax Report"
          and taxed.get("load", {}).get("during") is False and taxed.get("load", {}).get("notices") == [1, 1])
    check(f"its summary rows: {taxed.get('rows', {}).get('summary')}",
          [r["amount"] for r in taxed.get("rows", {}).get("summary", [])][1:3] == ["50", "200"]
          and "rows" in taxed.get("rows", {}).get("expense", {}))
    check(f"its categories table: {taxed.get('regions', {}).get('expense_table_0', {}).get('title')}",
          taxed.get("regions", {}).get("expense_table_0", {}).get("title") == "Taxable Categories")
    # Only the category marked taxable is a row; the other one's spending is no tax matter.
    categories = [r["title"] for r in spent.get("result", {}).get("rows", {}).get("expense", {}).get("rows", [])
                  if r.get("accountID")]
    check(f"the tax report's category rows are the taxable ones: {categories}", categories == ["Charity"])
    check(f"an income row of its summary opens the income: {[p.get('class') for p in taxed.get('pushed', [])]}",
          [p.get("class") for p in taxed.get("pushed", [])] == ["QVTSecurityIncomeReportTableData"])
    return check.report("report.investments")


if __name__ == "__main__":
    sys.exit(main())
