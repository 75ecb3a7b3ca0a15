#!/usr/bin/env python3
"""The probe's doc.portfolio on a real document: lots first in, first out,
gains worked out again here with Python's decimal.
Run as: portfolio_ops_test.py <probe>."""
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask


def trade(doc, date, type_, shares, price, symbol="ACME"):
    return {"op": "doc.addTransaction", "path": doc, "date": date, "type": type_,
            "lines": [{"account": "Brokerage", "security": symbol, "shares": shares, "price": price,
                       "distribution": 1}]}


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        buys = [("2026-01-01", "10", "10.00"), ("2026-02-01", "5", "12.00")]
        sale = ("2026-03-01", "-12", "15.50")
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Acme Corp", "symbol": "ACME", "currency": "USD"},
        ] + [trade(doc, d, "Buy", s, p) for d, s, p in buys] + [trade(doc, *sale[:1], "Sell", *sale[1:])])
        check("setup", all(a.get("ok") for a in setup))

        unknown, = ask(probe, [trade(doc, "2026-03-02", "Buy", "1", "1", symbol="NOPE")])
        check("unknown security refused", not unknown.get("ok"))

        answer, = ask(probe, [{"op": "doc.portfolio", "path": doc, "account": "Brokerage", "date": None,
                               "inclusive": True, "from": None, "to": None, "acquiredBefore": None,
                               "after": None, "prices": {"ACME": "20"}}])
        check("answers", answer.get("ok"))
        items = answer.get("result", {}).get("items", [])
        check("one item", len(items) == 1 and items[0]["security"] == "ACME")
        if len(items) == 1:
            item = items[0]
            lots = item["lots"]
            check("two lots, oldest first", [l["purchasedShares"] for l in lots] == ["10", "5"])
            check("sales -10 and -2", [[Decimal(s["soldShares"]) for s in l["sales"]] for l in lots]
                  == [[Decimal(-10)], [Decimal(-2)]])
            check("3 left", Decimal(item["shares"]) == 3)

            # The same sale worked out here: proceeds at the sale's unit price,
            # cost at each lot's purchase price.
            unit = Decimal(sale[2])
            realized = (unit * 10 - Decimal("10.00") * 10) + (unit * 2 - Decimal("12.00") * 2)
            check("realized", Decimal(item["realized"]) == realized)
            check("cost of what is left", Decimal(item["costBasis"]) == Decimal("-36.00"))
            check("unrealized at the given price", Decimal(item["unrealized"]) == 3 * Decimal(20) - 36)

        before, = ask(probe, [{"op": "doc.portfolio", "path": doc, "account": "Brokerage",
                               "date": "2026-03-01", "inclusive": False, "prices": {}}])
        shares = [Decimal(i["shares"]) for i in before.get("result", {}).get("items", [])]
        check("held before the sale's day", shares == [Decimal(15)])

        bad, = ask(probe, [{"op": "doc.portfolio", "path": doc, "account": "Brokerage", "date": "yesterday"}])
        check("unreadable date refused", not bad.get("ok"))
    return check.report("portfolio ops")


if __name__ == "__main__":
    sys.exit(main())
