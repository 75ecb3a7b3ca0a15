#!/usr/bin/env python3
"""The value transformers through the probe: amount, balance and date
colours and the sign handling of amounts.
Run as: kit_transform_ops_test.py <probe>."""
import datetime
import sys

from probe_client import Checks, ask

BLACK, RED, GREEN, GRAY, ORANGE = "#000000ff", "#ff0000ff", "#00ff00ff", "#808080ff", "#ff8000ff"
USER_POSITIVE, USER_NEGATIVE = "#3366ccff", "#991a4dff"


def dec(text):
    return {"$decimal": text}


def transform(name, value, **extra):
    return dict({"op": "kit.transform", "name": name, "value": value}, **extra)


def main():
    probe = sys.argv[1]
    check = Checks()
    user = {"positiveTransactionColor": USER_POSITIVE, "negativeTransactionColor": USER_NEGATIVE}
    soon = (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=30)).strftime(
        "%Y-%m-%dT%H:%M:%S.000Z")

    colour_cases = [
        ("zero is black", transform("AmountColorTransformer", dec("0"), defaults=user), BLACK),
        ("0.00005 takes the negative colour", transform("AmountColorTransformer", dec("0.00005"), defaults=user),
         USER_NEGATIVE),
        ("0.0002 takes the positive colour", transform("AmountColorTransformer", dec("0.0002"), defaults=user),
         USER_POSITIVE),
        ("nil takes the negative colour", transform("AmountColorTransformer", None, defaults=user), USER_NEGATIVE),
        ("no defaults: positive green", transform("AmountColorTransformer", dec("5")), GREEN),
        ("no defaults: negative black", transform("AmountColorTransformer", dec("-5")), BLACK),
        ("a colour for the call only", transform("AmountColorTransformer", dec("-5"),
                                                 defaults={"negativeTransactionColor": "#0000ff"}), "#0000ffff"),
        ("the call before left nothing behind", transform("AmountColorTransformer", dec("-5")), BLACK),
        ("red-green: 0.00005 is red", transform("RedGreenAmountColorTransformer", dec("0.00005")), RED),
        ("red-green: 0.0002 is red", transform("RedGreenAmountColorTransformer", dec("0.0002")), RED),
        ("red-green: 0.001 is dark green", transform("RedGreenAmountColorTransformer", dec("0.001")), "#0f7800ff"),
        ("red-green: zero is black", transform("RedGreenAmountColorTransformer", dec("0")), BLACK),
        ("red: below zero", transform("RedAmountColorTransformer", dec("-0.01")), RED),
        ("red: nil is black", transform("RedAmountColorTransformer", None), BLACK),
        ("balance: negative outside the total is pale red",
         transform("AccountBalanceColorTransformer", {"balance": dec("-3"), "includeInTotal": False,
                                                      "regularEditableAccount": True}), "#ff0000b3"),
        ("balance: negative in the total is red",
         transform("AccountBalanceColorTransformer", {"balance": dec("-3"), "includeInTotal": True,
                                                      "regularEditableAccount": True}), RED),
        ("balance: zero outside the total is gray",
         transform("AccountBalanceColorTransformer", {"balance": dec("0"), "includeInTotal": False,
                                                      "regularEditableAccount": True}), GRAY),
        ("balance: not regular editable is gray",
         transform("AccountBalanceColorTransformer", {"balance": dec("10"), "includeInTotal": True,
                                                      "regularEditableAccount": False}), GRAY),
        ("balance: otherwise black",
         transform("AccountBalanceColorTransformer", {"balance": dec("0"), "includeInTotal": True,
                                                      "regularEditableAccount": True}), BLACK),
        ("date: ahead is orange", transform("DateColorTransformer", {"$date": soon}), ORANGE),
        ("date: past is black", transform("DateColorTransformer", {"$date": "2020-01-01T00:00:00.000Z"}), BLACK),
        ("date: nil is black", transform("DateColorTransformer", None), BLACK),
    ]
    value_cases = [
        ("smart row with one detail", transform("SmartAccountAmountTransformer",
                                                {"details": [{}], "displayAmount": dec("12.5")}), dec("12.5")),
        ("smart row with two details", transform("SmartAccountAmountTransformer",
                                                 {"details": [{}, {}], "displayAmount": dec("12.5")}), dec("-12.5")),
        ("budget amount loses its sign", transform("BudgetItemAmountTransformer", dec("-12.50")), dec("12.50")),
        ("budget amount reversed too", transform("BudgetItemAmountTransformer", dec("-12.50"), reverse=True),
         dec("12.50")),
        ("reverse value", transform("ReverseValueTransformer", dec("4.2")), dec("-4.2")),
        ("reverse of nil is nil", transform("ReverseValueTransformer", None), None),
        ("plain number to decimal", transform("NSNumberTransformer", 0.1), dec("0.1")),
        ("decimal passes", transform("NSNumberTransformer", dec("3.30")), dec("3.30")),
        ("text passes", transform("NSNumberTransformer", "abc"), "abc"),
        ("logged value passes", transform("TransactionAmountTransformer", 7), 7),
    ]
    bad = [
        ("unknown transformer", transform("NoSuchTransformer", 1)),
        ("missing name", {"op": "kit.transform", "value": 1}),
        ("bad colour text", transform("AmountColorTransformer", dec("1"), defaults={"positiveTransactionColor": "green"})),
        ("unknown default", transform("AmountColorTransformer", dec("1"), defaults={"autoSync": True})),
        ("reverse not a boolean", transform("ReverseValueTransformer", dec("1"), reverse="yes")),
    ]
    requests = [c[1] for c in colour_cases] + [c[1] for c in value_cases] + [b[1] for b in bad]
    answers = ask(probe, requests)

    for (name, _, expected), answer in zip(colour_cases, answers):
        check(name, answer.get("ok") and answer["result"] == {"color": expected})
    offset = len(colour_cases)
    for (name, _, expected), answer in zip(value_cases, answers[offset:]):
        result = answer.get("result", {}) if answer.get("ok") else {}
        got = result.get("value", "<missing>")
        if isinstance(expected, dict) and isinstance(got, dict):
            from decimal import Decimal
            check(name, Decimal(got.get("$decimal", "NaN")) == Decimal(expected["$decimal"]))
        else:
            check(name, got == expected)
    for (name, _), answer in zip(bad, answers[offset + len(value_cases):]):
        check(name, not answer.get("ok") and answer["error"]["domain"] == "MirvoProbe")
    return check.report("kit.transform")


if __name__ == "__main__":
    sys.exit(main())
