#!/usr/bin/env python3
"""The summary pane's totals and schedules, and the net-worth chart's months,
on real documents: priced securities, a second currency, hidden and
out-of-totals accounts, schedules with and without payee.
Run as: graphs_summary_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask

NOW = "2025-06-15T12:00:00Z"


def build(probe, doc):
    answers = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Card", "type": 2, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Hidden", "type": 0, "currency": "USD", "hidden": True},
        {"op": "doc.addAccount", "path": doc, "name": "Outside", "type": 0, "currency": "USD", "includeInTotal": False},
        {"op": "doc.addAccount", "path": doc, "name": "Euros", "type": 0, "currency": "EUR"},
        {"op": "doc.addSecurity", "path": doc, "name": "Acme", "symbol": "ACME", "currency": "USD"},
        {"op": "doc.addPrices", "path": doc, "security": "ACME",
         "prices": [{"date": "2025-01-02", "open": "10", "high": "10", "low": "10", "close": "10"}]},
        # 100 shares at 10 bought with cash the account had: cash 500, securities 1,000.
        {"op": "doc.addTransaction", "path": doc, "date": "2025-01-03", "title": "Deposit", "currency": "USD",
         "lines": [{"account": "Brokerage", "amount": "1500"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-01-05", "type": "Buy",
         "lines": [{"account": "Brokerage", "security": "ACME", "shares": "100", "price": "10", "distribution": 1}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-03-10", "title": "Shop", "currency": "USD",
         "lines": [{"account": "Card", "amount": "-200"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-02-01", "title": "Hidden", "currency": "USD",
         "lines": [{"account": "Hidden", "amount": "7000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-02-01", "title": "Outside", "currency": "USD",
         "lines": [{"account": "Outside", "amount": "9000"}]},
    ])
    failed = [(i, a) for i, a in enumerate(answers) if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: {failed}")


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        doc = os.path.join(tmp, "Books.mirvo")
        build(probe, doc)
        summary, = ask(probe, [{"op": "doc.summary", "path": doc, "currency": "USD", "now": NOW,
                                "locale": "en_US", "timeZone": "UTC"}])
        result = summary.get("result", {})
        check(f"totals count the visible accounts in totals: {summary}",
              summary.get("ok") and (result["totalAssets"], result["totalLiabilities"], result["sumTotal"])
              == ("1500", "-200", "1300"))
        check("two currencies show the pop-up", result.get("currencyPopUpVisible") is True)
        check("no schedules, no lines", result.get("lines") == [])

        answers = ask(probe, [
            {"op": "doc.addTemplate", "path": doc, "title": "Landlord", "amount": "-1200",
             "lines": [{"account": "Card", "amount": "1200"}],
             "schedules": [{"account": "Card", "nextDate": "2025-07-01", "interval": 2, "multiplier": 1,
                            "unlimited": True, "posts": 0, "reminder": False}]},
            {"op": "doc.addTemplate", "path": doc, "title": "", "amount": "-30",
             "lines": [{"account": "Card", "amount": "30"}],
             "schedules": [{"account": "Card", "nextDate": "2025-06-20", "interval": 2, "multiplier": 1,
                            "unlimited": True, "posts": 0, "reminder": False}]},
            {"op": "doc.summary", "path": doc, "currency": "USD", "now": NOW, "locale": "en_US", "timeZone": "UTC"},
        ])
        lines = answers[-1].get("result", {}).get("lines")
        check(f"schedules by next date, a missing payee read as such: {answers}",
              lines == ["6/20/25 No payee -$30.00", "7/1/25 Landlord -$1,200.00"])

        # Euros: 100 at 1.5 counts 150 in the chart; unknown rate counts 100.
        answers = ask(probe, [
            {"op": "doc.addTransaction", "path": doc, "date": "2025-05-02", "title": "Euro", "currency": "EUR",
             "lines": [{"account": "Euros", "amount": "100"}]},
            {"op": "doc.netWorth", "path": doc, "currency": "USD", "now": NOW, "locale": "en_US", "timeZone": "UTC",
             "yValues": [25300, 999, -2500]},
            {"op": "doc.rates", "path": doc, "set": [["EUR", "USD", "1.5"]]},
            {"op": "doc.netWorth", "path": doc, "currency": "USD", "now": NOW, "locale": "en_US", "timeZone": "UTC"},
            {"op": "doc.summary", "path": doc, "currency": "USD", "now": NOW, "locale": "en_US", "timeZone": "UTC"},
        ])
        without, with_rate = answers[1].get("result", {}), answers[3].get("result", {})
        groups = without.get("groups", [])
        check(f"six months named Jan to Jun: {answers[1]}",
              [g["label"] for g in groups] == ["Jan", "Feb", "Mar", "Apr", "May", "Jun"])
        check("each month holds the positions before the first of the next",
              [g["periodDate"] for g in groups] == ["2025-02-01", "2025-03-01", "2025-04-01", "2025-05-01",
                                                    "2025-06-01", "2025-07-01"])
        check(f"the card's March purchase counts from the March group on: {groups}",
              [g["cashLiabilities"] for g in groups] == ["0", "0", "-200", "-200", "-200", "-200"])
        check(f"june: cash 500 + 100 euros, card -200, securities 1000: {groups[-1:]}",
              groups and (groups[-1]["cashAssets"], groups[-1]["cashLiabilities"], groups[-1]["securityAssets"],
                          groups[-1]["securityLiabilities"]) == ("600", "-200", "1000", "0"))
        check(f"january: only the brokerage: {groups[:1]}",
              groups and (groups[0]["cashAssets"], groups[0]["cashLiabilities"], groups[0]["securityAssets"])
              == ("500", "0", "1000"))
        check(f"rate 1.5 makes 100 euros count 150: {with_rate.get('groups', [])[-1:]}",
              with_rate.get("groups") and with_rate["groups"][-1]["cashAssets"] == "650")
        check(f"summary converts too: {answers[4]}", answers[4].get("result", {}).get("totalAssets") == "1650")
        axis = without.get("axis", {})
        check(f"axis from min(liabilities, 0) to max(assets, 0), rounded to 5 steps: {axis}",
              axis == {"min": -500, "max": 2000, "step": 500})
        check(f"thousands as K, small values as amounts: {without.get('yLabels')}",
              without.get("yLabels") == ["$25K", "$999.00", "-$2K"])

        bad, = ask(probe, [{"op": "doc.summary", "path": os.path.join(tmp, "missing.mirvo"), "currency": "USD"}])
        check(f"a missing document is an error: {bad}", not bad.get("ok"))
        bad, = ask(probe, [{"op": "doc.netWorth", "path": doc, "currency": "XXX"}])
        check(f"an unknown currency is an error: {bad}", not bad.get("ok"))
    return check.report("graphs summary ops")


if __name__ == "__main__":
    sys.exit(main())
