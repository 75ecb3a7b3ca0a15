#!/usr/bin/env python3
"""The probe's transaction and register operations on a real document.
Run as: transaction_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Dollars", "type": 1, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 0, "currency": "EUR"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
        ])
        check("setup", all(a.get("ok") for a in setup))

        def add(date, lines, **extra):
            request = {"op": "doc.addTransaction", "path": doc, "date": date, "lines": lines}
            request.update(extra)
            return request

        answers = run(probe, [
            add("2024-05-01", [{"account": "Checking", "amount": "10"}], title="Pay", type="Deposit"),
            add("2024-05-05", [{"account": "Checking", "amount": "-3"}, {"account": "Food:Dining", "memo": "tip"}], title="Lunch"),
            add("2024-05-09", [{"account": "Checking", "amount": "5"}]),
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        pay, lunch, cash, register = answers
        check("lone line gets an uncategorised counterpart",
              pay.get("ok") and [(l["account"], l["transactionAmount"]) for l in pay["result"]["lines"]]
              == [("Checking", "10"), (None, "-10")])
        check("type and currency", pay["result"]["type"] == "Deposit" and pay["result"]["currency"] == "USD")
        check("category leg balances", lunch.get("ok") and lunch["result"]["lines"][1]["transactionAmount"] == "3"
              and lunch["result"]["lines"][1]["memo"] == "tip")
        check("default type of a checking account", cash.get("ok") and cash["result"]["type"] == "POS")
        check("running balances 10, 7, 12",
              [r["runningBalance"] for r in register.get("result", [])] == ["10", "7", "12"])
        check("register rows", [r["title"] for r in register.get("result", [])] == ["Pay", "Lunch", None]
              and [r["amount"] for r in register["result"]] == ["10", "-3", "5"])

        edited, register = run(probe, [
            {"op": "doc.editLine", "path": doc, "transaction": lunch["result"]["uniqueID"], "line": 0, "amount": "-4"},
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        check("edit balances the other side", edited.get("ok")
              and [l["transactionAmount"] for l in edited["result"]["lines"]] == ["-4", "4"])
        check("edit recalculates 10, 6, 11", [r["runningBalance"] for r in register.get("result", [])] == ["10", "6", "11"])

        transfer, refused, category_first, bad_line, register, dollars = run(probe, [
            add("2024-05-10T08:00:00Z", [{"account": "Giro", "amount": "-100"},
                                         {"account": "Dollars", "amount": "100", "accountAmount": "120"}], currency="EUR"),
            add("2024-05-11", [{"account": "Checking", "amount": "10", "accountAmount": "-10"}]),
            add("2024-05-11", [{"account": "Food:Dining", "amount": "10"}]),
            {"op": "doc.editLine", "path": doc, "transaction": lunch["result"]["uniqueID"], "line": 5, "amount": "1"},
            {"op": "doc.register", "path": doc, "account": "Checking"},
            {"op": "doc.register", "path": doc, "account": "Dollars"},
        ])
        check("rate from the amounts", transfer.get("ok") and transfer["result"]["lines"][1]["exchangeRate"] == "1.2"
              and transfer["result"]["lines"][1]["accountAmount"] == "120"
              and transfer["result"]["date"] == "2024-05-10T08:00:00.000Z")
        check("signs differ: 1012", not refused["ok"] and refused["error"]["code"] == 1012
              and refused["error"]["domain"] == "QVT Internal Error Domain")
        check("first line must be a source account", not category_first["ok"])
        check("no such line", not bad_line["ok"])
        check("refused requests saved nothing", len(register.get("result", [])) == 3)
        check("foreign account register", [r["amount"] for r in dollars.get("result", [])] == ["120"])

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Cleared.mirvodoc"
        answers = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
            {"op": "doc.addTransaction", "path": doc, "date": "2024-05-10",
             "lines": [{"account": "Checking", "amount": "-1", "cleared": True}, {"account": "Food"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2024-05-10",
             "lines": [{"account": "Checking", "amount": "-1", "cleared": "yes"}]},
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        cleared, refused, register = answers[3:]
        check("a line is cleared on request", cleared.get("ok")
              and [l["reconciledState"] for l in cleared["result"]["lines"]] == [1, 0])
        check("a malformed cleared flag is refused and saves nothing", not refused["ok"]
              and len(register.get("result", [])) == 1)

    return check.report("transaction ops")


if __name__ == "__main__":
    sys.exit(main())
