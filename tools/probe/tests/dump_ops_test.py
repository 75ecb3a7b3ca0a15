#!/usr/bin/env python3
"""doc.dump on documents built through the other probe operations: the exact
values (decimals in their shortest text) of a split, a transfer between currencies, a security purchase, a
template with its schedule and rule, and prices; the same content built in
another order dumps the same; a wrong password is refused and the dump
changes no file.
Run as: dump_ops_test.py <probe>."""
import hashlib
import os
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask


def add_transaction(doc, date, lines, **extra):
    request = {"op": "doc.addTransaction", "path": doc, "date": date, "lines": lines}
    request.update(extra)
    return request


def build(doc, reverse=False):
    """The same book, its accounts, categories and transactions added in
    either order."""
    accounts = [
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Dollars", "type": 1, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 0, "currency": "EUR"},
        {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food:Groceries", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Household", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Salary", "debit": False},
    ]
    transactions = [
        add_transaction(doc, "2024-05-01", [{"account": "Checking", "amount": "2000"}, {"account": "Salary"}],
                        title="Pay", type="Deposit"),
        add_transaction(doc, "2024-05-03", [{"account": "Checking", "amount": "-100.50"},
                                            {"account": "Food:Groceries", "amount": "60.25", "memo": "food"},
                                            {"account": "Household", "amount": "40.25"}], title="Market"),
        add_transaction(doc, "2024-05-10", [{"account": "Giro", "amount": "-100"},
                                            {"account": "Dollars", "amount": "100", "accountAmount": "120"}],
                        title="Move", currency="EUR"),
        add_transaction(doc, "2024-05-12", [{"account": "Brokerage", "security": "ACME", "shares": "10",
                                             "price": "12.50", "commission": "-5", "distribution": 1}],
                        title="Buy ACME", type="Buy"),
    ]
    if reverse:
        accounts.reverse()
        transactions.reverse()
    others = [
        {"op": "doc.addSecurity", "path": doc, "name": "Acme Corp", "symbol": "ACME", "currency": "USD"},
        {"op": "doc.addPrices", "path": doc, "security": "ACME",
         "prices": [{"date": "2024-05-13", "close": "13.1"},
                    {"date": "2024-05-12", "open": "12.4", "high": "12.6", "low": "12.3", "close": "12.5"}]},
        {"op": "doc.addTemplate", "path": doc, "title": "Rent", "type": "Check", "amount": "-900",
         "lines": [{"account": "Household", "amount": "900"}],
         "rules": ['transaction.title BEGINSWITH[c] "RENT"'],
         "schedules": [{"account": "Checking", "nextDate": "2024-06-01", "interval": 2, "multiplier": 1}]},
        {"op": "doc.addTemplate", "path": doc, "title": "Coffee", "amount": "-3.5",
         "lines": [{"account": "Food:Groceries", "amount": "3.5"}]},
    ]
    return [{"op": "doc.create", "path": doc, "password": None}] + accounts + others + transactions


def digests(doc):
    """Every file of the package by name, with its bytes' digest."""
    found = {}
    for folder, _, names in os.walk(doc):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                found[os.path.relpath(path, doc)] = hashlib.sha256(file.read()).hexdigest()
    return found


def line(account, amount, account_amount, **extra):
    return dict({"account": account, "amount": amount, "accountAmount": account_amount}, **extra)


def main():
    probe = sys.argv[1]
    check = Checks()
    # Dates are days in the document's calendar, which follows the zone.
    os.environ["TZ"] = "UTC"

    with tempfile.TemporaryDirectory() as folder:
        os.environ["MIRVO_CALENDAR_STORE"] = folder + "/calendars"
        doc = folder + "/Books.mirvo"
        check("built", all(a.get("ok") for a in ask(probe, build(doc))))
        answer, = ask(probe, [{"op": "doc.dump", "path": doc, "password": None}])
        check("dumps", answer.get("ok"))
        dump = answer.get("result", {})

        accounts = {a["fullName"]: a for a in dump.get("accounts", [])}
        registers = dump.get("registers", {})
        transactions = {t["title"]: t for t in dump.get("transactions", [])}
        cases = [
            ("accounts sorted by full name", [a["fullName"] for a in dump.get("accounts", [])],
             ["Brokerage", "Checking", "Dollars", "Food", "Food:Groceries", "Giro", "Household", "Salary"]),
            ("a category has no type, balance or currency",
             {k: accounts.get("Food:Groceries", {}).get(k) for k in ("type", "role", "currency", "totalBalance")},
             {"type": None, "role": 2, "currency": None, "totalBalance": None}),
            ("a source account's type, role and currency",
             {k: accounts.get("Giro", {}).get(k) for k in ("type", "role", "currency")},
             {"type": 0, "role": 1, "currency": "EUR"}),
            ("balance after pay and split", Decimal(accounts.get("Checking", {}).get("totalBalance", "nan")),
             Decimal("2000") - Decimal("100.50")),
            ("checking register with running balances", registers.get("Checking"),
             [["2024-05-01", "Pay", "2000", "2000"], ["2024-05-03", "Market", "-100.5", "1899.5"]]),
            ("only source accounts have registers", sorted(registers), ["Brokerage", "Checking", "Dollars", "Giro"]),
            ("split lines sorted, memo kept", transactions.get("Market", {}).get("lines"),
             [line("Checking", "-100.5", "-100.5", rate="1"),
              line("Food:Groceries", "60.25", "60.25", rate="1", memo="food"),
              line("Household", "40.25", "40.25", rate="1")]),
            ("a transfer between currencies", {k: transactions.get("Move", {}).get(k) for k in ("date", "currency")},
             {"date": "2024-05-10", "currency": "EUR"}),
            ("its dollar leg at the rate of its amounts",
             [l for l in transactions.get("Move", {}).get("lines", []) if l["account"] == "Dollars"],
             [line("Dollars", "100", "120", rate="1.2")]),
            ("the dollar register in dollars", registers.get("Dollars"), [["2024-05-10", "Move", "120", "120"]]),
            ("the euro register in euros", registers.get("Giro"), [["2024-05-10", "Move", "-100", "-100"]]),
            ("the purchase's shares and cost", dump.get("portfolio", {}).get("Brokerage"),
             [{"security": "ACME", "shares": "10", "costBasis": "-130"}]),
            ("the purchase's line", [{k: l.get(k) for k in ("security", "shares", "price", "commission")}
                                     for l in transactions.get("Buy ACME", {}).get("lines", [])
                                     if l["account"] == "Brokerage"],
             [{"security": "ACME", "shares": "10", "price": "12.5", "commission": "-5"}]),
            ("prices by date, missing ones null", dump.get("prices"),
             {"ACME": [{"date": "2024-05-12", "open": "12.4", "high": "12.6", "low": "12.3", "close": "12.5"},
                       {"date": "2024-05-13", "open": None, "high": None, "low": None, "close": "13.1"}]}),
            ("securities", dump.get("securities"),
             [{"symbol": "ACME", "name": "Acme Corp", "currency": "USD", "type": 1}]),
            ("templates by title with lines and next dates", dump.get("templates"),
             [{"title": "Coffee", "amount": "-3.5", "type": "Withdrawal", "lines": [["Food:Groceries", "3.5"]],
               "schedules": []},
              {"title": "Rent", "amount": "-900", "type": "Check", "lines": [["Household", "900"]],
               "schedules": ["2024-06-01"]}]),
            ("rules as predicate text", dump.get("rules"), ['transaction.title BEGINSWITH[c] "RENT"']),
            ("no budgets", dump.get("budgets"), []),
            ("currencies", [c["code"] for c in dump.get("currencies", [])], ["EUR", "USD"]),
            ("the base currency the document was made in", dump.get("baseCurrency", "absent"), "USD"),
        ]
        for name, got, expected in cases:
            check(f"{name}: {got!r}", got == expected)

        # The same content made in the other order: other ids, other
        # creation times, the same dump.
        other = folder + "/Other.mirvo"
        check("built again", all(a.get("ok") for a in ask(probe, build(other, reverse=True))))
        again, = ask(probe, [{"op": "doc.dump", "path": other, "password": None}])
        check("independent of ids and creation order", again.get("result") == dump)

        # A password: the right one dumps the same; a wrong one or none is the
        # package's error. No dump writes a byte.
        protected, = ask(probe, [{"op": "doc.setPassword", "path": doc, "password": None, "new": "s3cret"}])
        check("protected", protected.get("ok"))
        before = digests(doc)
        right, wrong, missing = ask(probe, [
            {"op": "doc.dump", "path": doc, "password": "s3cret"},
            {"op": "doc.dump", "path": doc, "password": "guess"},
            {"op": "doc.dump", "path": doc, "password": None},
        ])
        check("the right password dumps the same", right.get("result") == dump)
        for name, refused in (("wrong password", wrong), ("no password", missing)):
            check(f"{name} refused: {refused!r}", not refused.get("ok") and refused.get("error", {}).get("domain")
                  and refused["error"]["domain"] != "MirvoProbe")
        check("the dumps changed no file", digests(doc) == before)

        broken = folder + "/Broken.mirvo"
        os.mkdir(broken)
        nothing, malformed = ask(probe, [{"op": "doc.dump", "path": broken, "password": None},
                                         {"op": "doc.dump", "path": doc, "password": 7}])
        check("a folder without a store is refused", not nothing.get("ok") and os.listdir(broken) == [])
        check("a password that is not text is malformed", not malformed.get("ok")
              and malformed["error"]["domain"] == "MirvoProbe")
    return check.report("dump ops")


if __name__ == "__main__":
    sys.exit(main())
