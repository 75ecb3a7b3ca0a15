#!/usr/bin/env python3
"""Writes the older-version documents of the conversion's rule table as
descriptions (one folder a case, description.json and README.md), in the
form the probe's legacy.writeStore turns into a version-2.0 store.

Run as: make_fixtures.py [<folder>]  (default: the folder of this script).
With --stores <probe> <out> it also writes each case as an older store
into <out>, to open by hand."""
import json
import os
import subprocess
import sys


def currency(ref, code, name, uid=None):
    values = {"code": code, "name": name}
    if uid:
        values["uniqueID"] = uid
    return {"entity": "Currency", "ref": ref, "values": values}


def account(ref, name, type_, cur, uid, **values):
    return {"entity": "PrimaryAccount", "ref": ref,
            "values": {"name": name, "fullName": name, "type": type_, "uniqueID": uid, **values},
            "to": {"currency": cur} if cur else {}}


def category(ref, name, uid, **values):
    return {"entity": "Category", "ref": ref, "values": {"name": name, "fullName": name, "uniqueID": uid, **values}}


def transaction(ref, title, date, uid, cur="usd", type_=None):
    to = {"currency": cur} if cur else {}
    if type_:
        to["transactionType"] = type_
    return {"entity": "Transaction", "ref": ref,
            "values": {"title": title, "date": date, "uniqueID": uid}, "to": to}


def line(tx, acct, amount, **values):
    to = {"transaction": tx}
    if acct:
        to["account"] = acct
    security = values.pop("security", None)
    if security:
        to["security"] = security
    return {"entity": "LineItem", "values": {"amount": amount, **values}, "to": to}


def type_(ref, name, short, related=0, debit=False):
    return {"entity": "TransactionType", "ref": ref,
            "values": {"name": name, "shortName": short, "securityRelated": related, "debit": debit}}


CASES = {}

CASES["accounts-totals"] = (
    "Accounts counted in totals: one stored without a value counts (as every new account does), "
    "one stored as counted and one as not counted keep their value; a group account without a value counts too.",
    [currency("usd", "USD", "US Dollar", "cur-usd"),
     account("chk", "Checking", 0, "usd", "acct-chk"),
     account("sav", "Savings", 1, "usd", "acct-sav", includeInTotal=True),
     account("old", "Old Card", 2, "usd", "acct-old", includeInTotal=False),
     {"entity": "GroupAccount", "ref": "grp", "values": {"name": "Banks", "fullName": "Banks", "type": 14, "uniqueID": "acct-grp"},
      "to": {"currency": "usd"}},
     category("food", "Food", "cat-food", debit=True),
     transaction("t1", "Grocer", "2021-02-01T12:00:00Z", "tx-1"),
     line("t1", "chk", "-40.25"), line("t1", "food", "40.25"),
     transaction("t2", "Pay", "2021-02-02T12:00:00Z", "tx-2"),
     line("t2", "sav", "1000"), line("t2", "food", "-1000")])

CASES["exchange-rates"] = (
    "Exchange rates: a transfer into a euro account keeps its rate (0.9: 100 dollars are 90 euros), also in a "
    "transaction the repairs look at (stored without a currency); a category line with rate 2 in a dollar "
    "transaction gets rate 1 and the note of the old rate; the stored rate table is kept.",
    [currency("usd", "USD", "US Dollar", "cur-usd"), currency("eur", "EUR", "Euro", "cur-eur"),
     {"entity": "CurrencyExchangeRate", "values": {"fromCode": "USD", "toCode": "EUR", "exchangeRate": "0.9"}},
     account("chk", "Checking", 0, "usd", "acct-chk"),
     account("euro", "Euro Cash", 9, "eur", "acct-euro"),
     category("gifts", "Gifts", "cat-gifts", debit=True),
     transaction("t1", "To euros", "2021-03-01T12:00:00Z", "tx-eur-1"),
     line("t1", "chk", "-100"), line("t1", "euro", "100", exchangeRate="0.9"),
     transaction("t2", "To euros again", "2021-03-02T12:00:00Z", "tx-eur-2", cur=None),
     line("t2", "chk", "-50"), line("t2", "euro", "50", exchangeRate="0.9"),
     transaction("t3", "Gift shop", "2021-03-03T12:00:00Z", "tx-rate-2"),
     line("t3", "chk", "-30"), line("t3", "gifts", "30", exchangeRate="2", memo="vase")])

CASES["repeat-codes"] = (
    "The older repeat codes of schedules, every code of the table (0 to 8) and one outside it (9).",
    [currency("usd", "USD", "US Dollar", "cur-usd"),
     account("chk", "Checking", 0, "usd", "acct-chk"),
     category("rent", "Rent", "cat-rent", debit=True)]
    + [{"entity": "ScheduledTransaction",
        "values": {"title": f"Code {code}", "amount": "-10", "typeName": "Withdrawal", "categoryFullName": "Rent",
                   "repeatInterval": code, "nextDate": "2022-01-05T12:00:00Z", "stopAfter": 0, "unlimitedRepeat": True},
        "to": {"account": "chk"}} for code in range(10)])

CASES["share-moves"] = (
    "Move Shares: more shares make a purchase, fewer a sale, each with distribution 2.",
    [type_("move", "Move Shares", "MOVE", 2), type_("buy", "Buy", "BUY", 2, True), type_("sell", "Sell", "SELL", 2),
     currency("usd", "USD", "US Dollar", "cur-usd"),
     account("broker", "Broker", 4, "usd", "acct-broker"),
     {"entity": "Security", "ref": "s", "values": {"name": "Acme", "symbol": "ACM", "type": 0, "uniqueID": "sec-acm"}},
     transaction("in", "Moved in", "2021-01-04T12:00:00Z", "tx-in", type_="move"),
     line("in", "broker", "0", shares="5", security="s"),
     transaction("out", "Moved out", "2021-02-04T12:00:00Z", "tx-out", type_="move"),
     line("out", "broker", "0", shares="-3", security="s")])

CASES["amounts-beyond-repair"] = (
    "A dividend whose cash line holds a share income beside the security's line: neither line may change its "
    "amounts, so the repair cannot make them whole and says so.",
    [type_("div", "Dividend", "DIV", 2), currency("usd", "USD", "US Dollar", "cur-usd"),
     account("broker", "Broker", 4, "usd", "acct-broker"),
     category("divs", "Dividends", "cat-divs"),
     {"entity": "Security", "ref": "s", "values": {"name": "Acme", "symbol": "ACM", "type": 0, "uniqueID": "sec-acm"}},
     transaction("d", "Acme dividend", "2021-06-30T12:00:00Z", "tx-div", type_="div"),
     line("d", "broker", "50", shares="0", securityIncome="50", securityDistribution=1, security="s"),
     line("d", "divs", "-50", securityIncome="7")])

CASES["smart-fill"] = (
    "Smart-fill rules of a versioned document: the type of a new template from an investment type or none "
    "(Deposit above zero, Withdrawal at zero or below), other types kept; the line by the category's full name; "
    "a rule outside every container left out.",
    [currency("usd", "USD", "US Dollar", "cur-usd"),
     {"entity": "DocumentAttributes", "ref": "doc", "values": {"uniqueID": "doc-1"}},
     account("chk", "Checking", 0, "usd", "acct-chk"),
     category("misc", "Misc", "cat-misc")]
    + [{"entity": "SmartFill", "values": {"payee": payee, "amount": amount, **({"typeName": name} if name else {}),
                                          "categoryFullName": "Misc", "note": f"note {payee}"},
        "to": {"parentContainer": "doc"}}
       for payee, amount, name in [("Sold", "10", "Sell"), ("Bought", "-10", "Buy"), ("Nothing", "0", "Dividend"),
                                   ("Untyped", "5", None), ("Untyped out", "-5", None), ("Cheque", "-7", "Check")]]
    + [{"entity": "SmartFill", "values": {"payee": "Loose", "amount": "1", "typeName": "Deposit"}}])

CASES["currencies"] = (
    "Currency names and codes repaired: an empty name becomes Untitled, then Untitled 1 when Untitled is taken; "
    "a repeated code gets a number.",
    [currency("usd", "USD", "US Dollar", "cur-usd"),
     currency("a", "AAA", "", "cur-a"), currency("b", "BBB", "", "cur-b"), currency("c", "USD", "Second Dollar", "cur-c"),
     account("chk", "Checking", 0, "usd", "acct-chk")])

CASES["budget-periods"] = (
    "Budget items of every older frequency (0 to 4) and both signs.",
    [currency("usd", "USD", "US Dollar", "cur-usd"),
     account("chk", "Checking", 0, "usd", "acct-chk"),
     category("food", "Food", "cat-food", debit=True), category("pay", "Pay", "cat-pay"),
     {"entity": "Budget", "ref": "b", "values": {"name": "Every period"}, "to": {"currency": "usd"}}]
    + [{"entity": "BudgetItem", "values": {"uniqueID": f"item-{f}-{'e' if e else 'i'}", "frequency": f, "expense": e,
                                           "paymentAmount": "12.34" if e else "-56.78"},
        "to": {"budget": "b", "category": "food" if e else "pay"}} for f in range(5) for e in (True, False)])


def main():
    args = sys.argv[1:]
    stores = None
    if args[:1] == ["--stores"]:
        stores = (args[1], args[2])
        args = args[3:]
    folder = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    for name, (readme, objects) in CASES.items():
        case = os.path.join(folder, name)
        os.makedirs(case, exist_ok=True)
        description = {"model": "Mirvo20", "single": False, "objects": objects}
        with open(os.path.join(case, "description.json"), "w", encoding="utf-8") as f:
            json.dump(description, f, indent=1, ensure_ascii=False)
            f.write("\n")
        with open(os.path.join(case, "README.md"), "w", encoding="utf-8") as f:
            f.write(readme + "\n")
        if stores:
            request = {"op": "legacy.writeStore", "path": os.path.join(stores[1], name + ".old"), **description}
            subprocess.run([stores[0]], input=json.dumps(request) + "\n", text=True, check=True)


if __name__ == "__main__":
    main()
