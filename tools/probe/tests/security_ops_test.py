#!/usr/bin/env python3
"""The probe's securities, prices and exchange rates on a real document.
Run as: security_ops_test.py <probe>."""
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        answers = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Alpha", "symbol": "abc ", "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Beta", "symbol": "ABC", "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Gamma", "symbol": "MSFT", "type": 4, "riskType": 3},
            {"op": "doc.security", "path": doc, "security": "abc", "set": {"symbol": "ABC"}},
            {"op": "doc.security", "path": doc, "security": "MSFT", "set": {"symbol": "abc"}},
        ])
        check("setup", all(a.get("ok") for a in answers[:3]))
        alpha = answers[2].get("result", {})
        check("symbol trimmed", alpha.get("symbol") == "abc" and alpha.get("exchange") == "NYSE"
              and alpha.get("type") == 1 and alpha.get("riskType") == 2 and alpha.get("canDownloadStockQuote") is True)
        check("duplicate refused", not answers[3].get("ok")
              and answers[3].get("error", {}).get("message") == "Invalid security symbol")
        gamma = answers[4].get("result", {})
        check("fund", gamma.get("exchange") == "Mutual Fund" and gamma.get("securityTypeName") == "Mutual Fund"
              and gamma.get("riskTypeName") == "Speculation" and gamma.get("displaySymbolAndName") == "MSFT - Gamma")
        check("own symbol in another case", answers[5].get("ok") and answers[5]["result"]["symbol"] == "ABC")
        check("another's symbol refused", not answers[6].get("ok"))

        prices = [{"date": "2026-05-03T10:00:00Z", "close": "10"}, {"date": "2026-05-05T16:00:00Z", "close": "12",
                                                                   "open": "11", "high": "12.5", "low": "10.75"}]
        answers = ask(probe, [
            {"op": "doc.addPrices", "path": doc, "security": "ABC", "prices": prices},
            {"op": "doc.price", "path": doc, "security": "ABC", "date": "2026-05-05T09:00:00Z", "exact": False},
            {"op": "doc.price", "path": doc, "security": "ABC", "date": "2026-05-04T12:00:00Z", "exact": False},
            {"op": "doc.price", "path": doc, "security": "ABC", "date": None, "exact": False},
            {"op": "doc.price", "path": doc, "security": "ABC", "date": "2026-05-04T12:00:00Z", "exact": True},
            {"op": "doc.addPrices", "path": doc, "security": "MSFT", "prices": [{"date": "2026-05-01", "close": "x"}]},
        ])
        listed = answers[0].get("result", {}).get("prices", [])
        check("prices oldest first", [p["close"] for p in listed] == ["10", "12"] and listed[1]["high"] == "12.5")
        closes = [(a.get("result") or {}).get("close") for a in answers[1:5]]
        check("lookups by day", closes == ["12", "10", "12", None])
        check("unreadable price refused", not answers[5].get("ok"))

        # Deleting: refused while a line item holds the security; the prices go with it otherwise.
        answers = ask(probe, [
            {"op": "doc.addTransaction", "path": doc, "date": "2026-05-06", "type": "Buy",
             "lines": [{"account": "Brokerage", "security": "MSFT", "shares": "1", "price": "5"}]},
            {"op": "doc.security", "path": doc, "security": "MSFT", "delete": True},
            {"op": "doc.security", "path": doc, "security": "ABC", "delete": True},
        ])
        check("in use refused", not answers[1].get("ok")
              and answers[1].get("error", {}).get("message") == "Can not delete security")
        check("deleted", answers[2].get("ok") and answers[2]["result"] == {"deleted": True})

        answers = ask(probe, [
            {"op": "doc.rates", "path": doc, "set": [["USD", "EUR", "0.5"], ["GBP", "CAD", "0"]],
             "ask": [["EUR", "USD"], ["eur", "usd"], ["CAD", "GBP"], ["USD", "USD"], ["", "EUR"]], "base": ["USD"]},
            {"op": "doc.rates", "path": doc, "set": [["USD", "EUR", "0.8"]], "ask": [["EUR", "USD"]]},
        ])
        check("rates", answers[0].get("ok") and answers[0]["result"]["rates"] == ["2", "2", "0", None, None])
        check("base of the default currency", answers[0].get("result", {}).get("base") in (["1"],))
        check("one record per pair", answers[1].get("ok") and Decimal(answers[1]["result"]["rates"][0]) == Decimal("1.25"))
    return check.report("security ops")


if __name__ == "__main__":
    sys.exit(main())
