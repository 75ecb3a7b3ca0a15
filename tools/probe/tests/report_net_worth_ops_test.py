#!/usr/bin/env python3
"""The net worth report through the probe: the monthly series of a year, the
balance sheet of one and of two currencies, the pies, the texts and regions,
the load through the event loop, and the drill-downs of report.click.
Run as: report_net_worth_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"
YEAR = {"start": "2021-01-01", "end": "2022-01-01"}


def build(doc, euros):
    requests = [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Card", "type": 2, "currency": "USD"},
        {"op": "doc.addTransaction", "path": doc, "date": "2021-01-15", "title": "Pay", "currency": "USD",
         "lines": [{"account": "Checking", "amount": "1000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2021-03-10", "title": "Shop", "currency": "USD",
         "lines": [{"account": "Card", "amount": "-200"}]},
    ]
    if euros:
        requests += [
            {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 1, "currency": "EUR"},
            {"op": "doc.addTransaction", "path": doc, "date": "2021-02-01", "title": "Gift", "currency": "EUR",
             "lines": [{"account": "Giro", "amount": "50"}]},
        ]
    answers = ask(PROBE, requests)
    if not all(a.get("ok") for a in answers):
        raise AssertionError(f"building the document: {answers}")


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        single, multi = folder + "/One.mirvodoc", folder + "/Two.mirvodoc"
        build(single, False)
        build(multi, True)
        one, two, short, row, bar_then_row, heading, bad, pie = ask(PROBE, [
            {"op": "report.netWorth", "path": single, "currency": "USD", "recent": 3, **YEAR},
            {"op": "report.netWorth", "path": multi, "currency": "USD", **YEAR},
            {"op": "report.netWorth", "path": single, "start": "2021-01-01", "end": "2021-04-01"},
            {"op": "report.click", "path": single, "report": "netWorth", "clicks": [{"row": 1}], **YEAR},
            {"op": "report.click", "path": single, "report": "netWorth", "clicks": [{"bar": 2}, {"row": 1}], **YEAR},
            {"op": "report.click", "path": single, "report": "netWorth", "clicks": [{"row": 0}], **YEAR},
            {"op": "report.netWorth", "path": single, "accounts": ["Nowhere"], **YEAR},
            {"op": "report.click", "path": single, "report": "netWorth",
             "clicks": [{"pie": "net_worth_liabilities_pie_chart", "slice": 0}], **YEAR},
        ])

    got = one.get("result", {})
    check(f"a year in months: {got.get('intervalType')} x {got.get('intervalCount')}",
          (got.get("intervalType"), got.get("intervalCount")) == (2, 12))
    dates = got.get("dates", [])
    check(f"the interval dates: {dates[:1]} … {dates[-1:]}", len(dates) == 12
          and dates[0].startswith("2021-02-01") and dates[-1].startswith("2022-01-01"))
    check(f"cash assets: {got.get('cashAssets')}", got.get("cashAssets") == ["1000"] * 12)
    check(f"balances before each date: {got.get('cashLiabilities')}",
          got.get("cashLiabilities") == ["0", "0"] + ["-200"] * 10)
    check(f"the start balances: {got.get('startBalances')}", got.get("startBalances") == ["0", "0", "0", "0"])
    check(f"the figures: {got.get('beginning')} {got.get('ending')} {got.get('recentValue')}",
          (got.get("beginning"), got.get("ending"), got.get("recentValue")) == (0, 800, 800))
    check(f"loaded through the event loop: {got.get('load')}",
          got.get("load") == {"first": False, "notices": 1, "again": True})
    check("single currency", got.get("multiCurrency") is False)
    sheet = [r.get("title") for r in got.get("sheet", [])]
    check(f"the balance sheet: {sheet}", sheet == [
        "Cash Assets - US Dollar", "Checking", "Total Cash Assets - US Dollar",
        "Cash Liabilities - US Dollar", "Card", "Total Cash Liabilities - US Dollar", "Total - US Dollar"])
    table = got.get("table", {})
    check(f"two columns: {table.get('header')}", table.get("columns") == 2 and table.get("header") == ["Account", "Amount"])
    check(f"a row per sheet row: {len(table.get('rows', []))}", len(table.get("rows", [])) == 7)
    liabilities = got.get("pies", {}).get("liabilities", {})
    check(f"liability slices are positive: {liabilities}", liabilities.get("values") == [200])
    check(f"liabilities by type: {got.get('liabilitiesByType')}",
          [s.get("convertedAmount") for s in got.get("liabilitiesByType", [])] == ["-200"])
    regions = got.get("regions", {})
    check(f"the title region: {regions.get('report_title')}", regions.get("report_title") == "Untitled - Net Worth - Balance Sheet Report")
    check("charts and table are objects", all(regions.get(r) is True for r in (
        "net_worth_bar_chart", "net_worth_assets_pie_chart", "net_worth_liabilities_pie_chart", "net_worth_table")))
    check("an unknown region has no object", "none" in regions and regions["none"] is None)
    check(f"an increase from 0 has no percentage: {regions.get('net_worth_description')}",
          "%" not in (regions.get("net_worth_description") or "%"))
    check(f"page headers: {got.get('pageHeaders')}", got.get("pageHeaders") == {"1": None, "2": "Net Worth Report"})
    check(f"month labels: {got.get('bar', {}).get('labels', [])[:2]}",
          got.get("bar", {}).get("labels", [])[:2] == ["January", "February"])

    got = two.get("result", {})
    sheet = [r.get("title") for r in got.get("sheet", [])]
    check("two currencies", got.get("multiCurrency") is True)
    check(f"currency totals and a grand total: {sheet}", "TOTAL - Euro" in sheet
          and sheet[-1] == "GRAND TOTAL - US Dollar" and sheet.count("TOTAL - US Dollar") == 1)
    marked = {r.get("title"): r.get("formattedConvertedAmount") for r in got.get("sheet", [])}
    check(f"what counts the euros without a rate is marked: {marked}",
          marked.get("GRAND TOTAL - US Dollar", "").startswith("\u2248 ")
          and marked.get("TOTAL - Euro", "").startswith("\u2248 ")
          and not marked.get("TOTAL - US Dollar", "\u2248").startswith("\u2248"))
    check(f"the subtitle says why: {got.get('regions', {}).get('report_subtitle')}",
          (got.get("regions", {}).get("report_subtitle") or "").endswith(
              "Some amounts were converted without an exchange rate (EUR/USD)."))
    check(f"three columns: {got.get('table', {}).get('header')}", got.get("table", {}).get("columns") == 3)
    check(f"a missing rate is logged: {got.get('log')}",
          "conversion rate is nil, ex. rates probably need to be updated." in got.get("log", []))

    got = short.get("result", {})
    text = got.get("regions", {}).get("net_worth_description") or ""
    check(f"three months say to expand the range: {text}",
          text.endswith("If you expand the date range Mirvo will tell you more information about your net worth."))
    check(f"no recent value within three months: {got.get('recentValue')}", got.get("recentValue") == 0)

    got = row.get("result", {})
    check(f"an account row opens its transactions: {got.get('layout')}", got.get("layout") == "transactions_layout")
    rows = got.get("data", {}).get("rows", [])
    check(f"the account's line items over the period: {rows}", len(rows) == 2 and rows[0][1] == "Pay")

    got = bar_then_row.get("result", {})
    check(f"a bar, then an account of its balance sheet: {got.get('layout')}", got.get("layout") == "transactions_layout")
    check(f"nothing of Checking happened in March: {got.get('data', {}).get('rows')}",
          got.get("data", {}).get("rows") == [])

    got = pie.get("result", {})
    check(f"a liability slice opens the balance sheet of its type: {got.get('layout')}",
          got.get("layout") == "balance_sheet_layout")
    sheet = [r.get("title") for r in got.get("data", {}).get("sheet", [])]
    check(f"only credit cards: {sheet}", "Card" in sheet and "Checking" not in sheet)
    check(f"the detail is loaded: {got.get('data', {}).get('load')}",
          (got.get("data", {}).get("load") or {}).get("again") is True)

    check(f"a heading row is not active: {heading}", heading.get("result") == {"layout": None})
    check(f"an unknown account: {bad}", not bad.get("ok"))
    return check.report("report.netWorth")


if __name__ == "__main__":
    sys.exit(main())
