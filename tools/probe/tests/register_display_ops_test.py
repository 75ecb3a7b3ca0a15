#!/usr/bin/env python3
"""The probe's register.display operation on a real document: the display keys
of line items, typing into their fields, and the refusals.
Run as: register_display_ops_test.py <probe>."""
import decimal
import sys
import tempfile

from probe_client import Checks, ask

BULLET = "\u2022"
DEFAULT_IMAGE = ":/accountview/images/Default_Transaction.png"
KEYS = {"accountCreditAmount", "accountDebitAmount", "securitySharesIn", "securitySharesOut",
        "transactionExchangeAmount", "accountExchangeRate", "securitySymbol", "fullyQualifiedAccountDisplayName",
        "fullyQualifiedCategoryDisplayName", "canEditFullyQualifiedCategoryDisplayName", "imageURL", "displayColor",
        "hasFileAttachment", "layoutStyle"}


def quotient(a, b):
    """a / b as the document's decimals work it out: 38 significant digits, as text."""
    with decimal.localcontext() as context:
        context.prec = 38
        return format((decimal.Decimal(a) / decimal.Decimal(b)).normalize(), "f")


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"

        def display(line, key=None, value=None, **extra):
            request = {"op": "register.display", "path": doc, "lineItem": line}
            if key is not None:
                request["set"] = {"key": key, "value": value}
            request.update(extra)
            return request

        def add(lines, **extra):
            request = {"op": "doc.addTransaction", "path": doc, "date": "2024-05-01", "lines": lines}
            request.update(extra)
            return request

        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 0, "currency": "EUR"},
            {"op": "doc.addAccount", "path": doc, "name": "Dollars", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Travel", "debit": True},
            add([{"account": "Checking", "amount": "-25"}, {"account": "Food:Dining"}], title="Lunch"),
            add([{"account": "Checking", "amount": "-10"}, {"account": "Food:Dining", "amount": "6"},
                 {"account": "Travel", "amount": "4"}]),
            add([{"account": "Giro", "amount": "40"}, {"account": "Dollars", "amount": "-40", "accountAmount": "-50"}],
                currency="EUR"),
            add([{"account": "Checking", "amount": "-10"}, {"account": "Savings"}]),
            add([{"account": "Checking", "amount": "5"}]),
        ])
        check("setup", all(a.get("ok") for a in setup))
        lunch, split, foreign, transfer, lone = (a["result"]["lines"] for a in setup[7:])
        line = lunch[0]["uniqueID"]

        # Reading: every key, nothing else.
        first, = ask(probe, [display(line)])
        shown = first.get("result", {})
        check("every key is answered", set(shown) == KEYS)
        check("a withdrawal shows in the debit column",
              shown.get("accountDebitAmount") == "25" and shown.get("accountCreditAmount") is None)
        check("names", shown.get("fullyQualifiedAccountDisplayName") == BULLET + "Checking"
              and shown.get("fullyQualifiedCategoryDisplayName") == "Food:Dining"
              and shown.get("canEditFullyQualifiedCategoryDisplayName") is True)
        check("the default picture, no colour", shown.get("imageURL") == DEFAULT_IMAGE and shown.get("displayColor") is None)
        check("plain layout, no attachment, no security", shown.get("layoutStyle") == 0
              and shown.get("hasFileAttachment") is False and shown.get("securitySymbol") is None
              and shown.get("securitySharesIn") is None and shown.get("securitySharesOut") is None)
        check("foreign amount and rate of a plain line", shown.get("transactionExchangeAmount") == "-25"
              and shown.get("accountExchangeRate") == "1")

        # Typing, one field after another; each accepted value is saved.
        steps = [
            ("withdrawal 40", "accountDebitAmount", "40", "40", {"accountDebitAmount": "40", "accountCreditAmount": None}),
            ("withdrawal -40 is a deposit", "accountDebitAmount", "-40", "-40",
             {"accountDebitAmount": None, "accountCreditAmount": "40"}),
            ("emptied withdrawal", "accountDebitAmount", None, "0", {"accountDebitAmount": None, "accountCreditAmount": None}),
            ("deposit as a number", "accountCreditAmount", 12.5, "12.5", {"accountCreditAmount": "12.5"}),
            ("withdrawal in cents", "accountDebitAmount", "7.125", "7.13", {"accountDebitAmount": "7.13"}),
            ("category by name", "fullyQualifiedCategoryDisplayName", " travel ", "Travel",
             {"fullyQualifiedCategoryDisplayName": "Travel"}),
            ("no category", "fullyQualifiedCategoryDisplayName", "", "",
             {"fullyQualifiedCategoryDisplayName": None, "canEditFullyQualifiedCategoryDisplayName": True}),
            ("a source account's bare name", "fullyQualifiedAccountDisplayName", "savings", BULLET + "Savings",
             {"fullyQualifiedAccountDisplayName": BULLET + "Savings"}),
        ]
        answers = ask(probe, [display(line, key, value) for _, key, value, _, _ in steps])
        for (name, _, _, validated, expected), answer in zip(steps, answers):
            result = answer.get("result", {})
            check(name + ": accepted", answer.get("ok") and result.get("validated") == validated)
            check(name + ": shown", all(result.get(k, "missing") == v for k, v in expected.items()))
        saved, = ask(probe, [display(line)])
        check("accepted values were saved", saved.get("result", {}).get("fullyQualifiedAccountDisplayName")
              == BULLET + "Savings" and saved["result"].get("accountDebitAmount") == "7.13")

        # Refusals save nothing.
        refusals = [
            ("rate not 1 where fixed", display(line, "accountExchangeRate", "2"), "QVT Internal Error Domain", 1007),
            ("a name that matches no account", display(line, "fullyQualifiedCategoryDisplayName", "Dining"),
             "QVT Internal Error Domain", 1000),
            ("a read-only key", display(line, "imageURL", "x.png"), "QVTDisplayKeyErrorDomain", 2),
            ("an unknown key", display(line, "memo", "x"), "QVTDisplayKeyErrorDomain", 1),
            ("not a number", display(line, "accountDebitAmount", "forty"), "QVTDisplayKeyErrorDomain", 3),
            ("a value of no kind", display(line, "accountDebitAmount", [1]), "MirvoProbe", 1),
            ("no such line item", display("no-such-id"), "MirvoProbe", 1),
            ("a category typed into a split", display(split[0]["uniqueID"], "fullyQualifiedCategoryDisplayName", "Travel"),
             "QVT Internal Error Domain", 1001),
        ]
        answers = ask(probe, [request for _, request, _, _ in refusals])
        for (name, _, domain, code), answer in zip(refusals, answers):
            error = answer.get("error", {})
            check(name, answer.get("ok") is False and error.get("domain") == domain and error.get("code") == code)
        unsecured, missing, after = ask(probe, [
            display(line, "securitySymbol", "NONE"),
            {"op": "register.display", "path": folder + "/Missing.mirvodoc", "lineItem": line},
            display(line),
        ])
        check("a security that matches nothing: refused without an error",
              unsecured.get("ok") and unsecured["result"].get("refused") is True
              and "validated" not in unsecured["result"] and unsecured["result"].get("securitySymbol") is None)
        check("a document that cannot be opened", missing.get("ok") is False)
        check("refusals saved nothing", after.get("result") == saved.get("result"))

        # A split, a transfer and a lone line.
        split_main, transfer_main, lone_main = (display(lines[0]["uniqueID"]) for lines in (split, transfer, lone))
        split_shown, transfer_shown, lone_shown = (a.get("result", {}) for a in ask(probe, [split_main, transfer_main, lone_main]))
        check("a split is not editable", split_shown.get("canEditFullyQualifiedCategoryDisplayName") is False
              and split_shown.get("fullyQualifiedCategoryDisplayName") == "splits\u2026")
        check("a transfer names the other account and shows the default picture",
              transfer_shown.get("fullyQualifiedCategoryDisplayName") == BULLET + "Savings"
              and transfer_shown.get("imageURL") == DEFAULT_IMAGE)
        check("an uncategorised other side has no name",
              lone_shown.get("fullyQualifiedCategoryDisplayName") is None and lone_shown.get("accountCreditAmount") == "5")

        # The foreign leg: -40 EUR as -50 USD.
        leg = foreign[1]["uniqueID"]
        answers = ask(probe, [
            display(leg),
            display(leg, "transactionExchangeAmount", "30"),
            display(leg, "accountExchangeRate", "0"),
            display(leg, "accountExchangeRate", "-1.5"),
            display(leg, "transactionExchangeAmount", "0"),
            display(leg, "accountExchangeRate", "1.6"),
        ])
        read, typed, zero_rate, negative_rate, zero_amount, rate = answers
        check("foreign leg", read.get("result", {}).get("layoutStyle") == 1
              and read["result"].get("accountExchangeRate") == "1.25"
              and read["result"].get("transactionExchangeAmount") == "-40"
              and read["result"].get("accountDebitAmount") == "50")
        check("a foreign amount takes the account amount's sign and moves the rate",
              typed.get("ok") and typed["result"].get("validated") == "-30"
              and typed["result"].get("transactionExchangeAmount") == "-30"
              and typed["result"].get("accountExchangeRate") == quotient(50, 30)
              and typed["result"].get("accountDebitAmount") == "50")
        check("rate 0: 1008", zero_rate.get("error", {}).get("code") == 1008)
        check("negative rate: 1008", negative_rate.get("error", {}).get("code") == 1008)
        check("zero foreign amount against -50: 1012", zero_amount.get("error", {}).get("code") == 1012)
        check("a rate keeps the account amount", rate.get("ok") and rate["result"].get("validated") == "1.6"
              and rate["result"].get("transactionExchangeAmount") == "-31.25"
              and rate["result"].get("accountDebitAmount") == "50")

    return check.report("register display ops")


if __name__ == "__main__":
    sys.exit(main())
