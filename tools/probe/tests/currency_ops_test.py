#!/usr/bin/env python3
"""The probe's currency operations on a real document: what the new-currency
sheet offers and what the currencies window's delete button does.
Run as: currency_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask


def in_use(kinds):
    return f"The selected currency is in use by: {kinds}. It cannot be deleted."


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Euros", "type": 0, "currency": "EUR"},
            {"op": "doc.addAccount", "path": doc, "name": "Pounds", "type": 0, "currency": "GBP"},
            {"op": "doc.addAccount", "path": doc, "name": "Yen", "type": 0, "currency": "JPY"},
            {"op": "doc.addSecurity", "path": doc, "name": "Swiss", "symbol": "SWS", "currency": "CHF"},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-05-01", "title": "Tea", "currency": "GBP",
             "type": "Withdrawal", "lines": [{"account": "Checking", "amount": "-12"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-05-02", "title": "Rent",
             "type": "Withdrawal", "lines": [{"account": "Checking", "amount": "-500"}]},
            {"op": "doc.deleteAccount", "path": doc, "account": "Pounds"},
            {"op": "doc.deleteAccount", "path": doc, "account": "Yen"},
        ])
        check("setup", all(a.get("ok") for a in setup))

        answers = ask(probe, [
            {"op": "doc.offeredCurrencies", "path": doc, "locale": "en_US"},
            {"op": "doc.offeredCurrencies", "path": doc, "locale": "en_IN"},
            {"op": "doc.offeredCurrencies", "path": doc},
        ])
        offered = answers[0].get("result", [])
        codes = [c.get("code") for c in offered]
        check("offers many", len(codes) > 100)
        check("offers nothing the document has", not {"USD", "EUR", "GBP", "JPY", "CHF"} & set(codes))
        check("offers what it lacks", {"CAD", "AUD", "SEK"} <= set(codes))
        check("three keys", all(set(c) == {"code", "name", "symbol"} and c["name"] and c["symbol"] for c in offered))
        names = [c["name"].casefold() for c in offered]
        check("by name ignoring case", names == sorted(names))
        indian = {c["code"]: c for c in answers[1].get("result", [])}
        check("the locale's own currency", indian.get("INR", {}).get("symbol") == "₹"
              and indian.get("INR", {}).get("name") == "Indian Rupee")
        check("the current locale by default", answers[2].get("ok") and len(answers[2]["result"]) > 100)

        answers = ask(probe, [
            {"op": "doc.deleteCurrency", "path": doc, "code": "EUR"},
            {"op": "doc.deleteCurrency", "path": doc, "code": "GBP"},
            {"op": "doc.deleteCurrency", "path": doc, "code": "CHF"},
            {"op": "doc.deleteCurrency", "path": doc, "code": "USD"},
            {"op": "doc.deleteCurrency", "path": doc, "code": "JPY"},
            {"op": "doc.deleteCurrency", "path": doc, "code": "JPY"},
            {"op": "doc.offeredCurrencies", "path": doc, "locale": "en_US"},
            {"op": "doc.deleteCurrency", "path": doc},
        ])
        results = [a.get("result") for a in answers]
        check("accounts", results[0] == {"deleted": False, "message": in_use("accounts"), "trackers": []})
        check("only a transaction", results[1] == {"deleted": False, "message": in_use("transactions"), "trackers": []})
        check("securities", results[2] == {"deleted": False, "message": in_use("securities"), "trackers": []})
        check("accounts and transactions",
              results[3] == {"deleted": False, "message": in_use("accounts, transactions and reports"), "trackers": []})
        check("unused: deleted with one tracker",
              results[4] == {"deleted": True, "message": None, "trackers": [{"type": 4, "action": 0}]})
        check("gone", not answers[5].get("ok") and "JPY" in answers[5].get("error", {}).get("message", ""))
        check("offered again", "JPY" in [c["code"] for c in results[6] or []]
              and "EUR" not in [c["code"] for c in results[6] or []])
        check("code required", not answers[7].get("ok"))

        answers = ask(probe, [{"op": "doc.offeredCurrencies", "path": folder + "/Missing.mirvodoc"}])
        check("missing document", not answers[0].get("ok"))
    return check.report("currency ops")


if __name__ == "__main__":
    sys.exit(main())
