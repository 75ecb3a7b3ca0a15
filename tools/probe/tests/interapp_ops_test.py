#!/usr/bin/env python3
"""The probe's inter-application and scripting operations on a real document.
Run as: interapp_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Sibling.mirvodoc"
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
        ])
        check("setup", all(a.get("ok") for a in setup))
        checking = setup[1]["result"]["uniqueID"]

        def add(**user_info):
            return {"op": "interapp.add", "path": doc, "userInfo": user_info}

        added, uncategorised, from_number, register = ask(probe, [
            add(DNAccountIdentifier=checking, DNtransactionAmount="-23.40", DNTransactionName="Bistro",
                DNtransactionMemo="lunch", DNTransactionCategory="Food:Dining", DNtransactionDate="2024-05-02T12:00:00Z"),
            add(DNAccountIdentifier=checking, DNtransactionAmount={"$decimal": "5"}, DNTransactionCategory="Travel",
                DNtransactionDate={"$date": "2024-05-03T12:00:00.000Z"}),
            add(DNAccountIdentifier=checking, DNtransactionAmount=0.1, DNtransactionDate="2024-05-04T12:00:00Z"),
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        result = added.get("result", {})
        check("added: title, amount, memo, category on the second line",
              added.get("ok") and result.get("title") == "Bistro"
              and [(l["account"], l["accountAmount"], l["memo"]) for l in result.get("lines", [])]
              == [("Checking", "-23.4", "lunch"), ("Food:Dining", "23.4", None)])
        check("added: the doc.addTransaction answer", result.get("date") == "2024-05-02T12:00:00.000Z"
              and result.get("currency") == "USD" and "uniqueID" in result and "type" in result)
        check("an unknown category is left out, not created",
              uncategorised.get("ok") and [l["account"] for l in uncategorised["result"]["lines"]] == ["Checking", None])
        check("a double arrives through its shortest text",
              from_number.get("ok") and from_number["result"]["lines"][0]["accountAmount"] == "0.1")
        check("saved: the register shows the three", register.get("ok")
              and [r["amount"] for r in register["result"]] == ["-23.4", "5", "0.1"])

        refusals = ask(probe, [
            add(DNAccountIdentifier="no-such-account", DNtransactionAmount="1"),
            add(DNAccountIdentifier=checking, DNtransactionAmount="1.2.3"),
            add(DNAccountIdentifier=checking, DNtransactionAmount=True),
            add(DNAccountIdentifier=checking, DNTransactionName=12),
            add(DNAccountIdentifier=checking, DNtransactionMemo="m" * 1001),
            add(DNAccountIdentifier=checking, DNtransactionDate="soon"),
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        *refused, register = refusals
        check("refusals answer inserted false with a reason",
              all(a.get("ok") and a["result"].get("inserted") is False and a["result"].get("reason") for a in refused))
        check("refusals save nothing", register.get("ok") and len(register["result"]) == 3)

        malformed = ask(probe, [{"op": "interapp.add", "path": doc, "userInfo": [1]}])[0]
        check("a user info that is no object is malformed", not malformed.get("ok"))

    def coerce(value, as_code):
        return {"op": "script.coerce", "value": value, "as": as_code}

    cases = [
        ({"$decimal": "12.75"}, "long", "i", 12),
        (-7.9, "long", "i", -7),
        (3000000000, "long", "x", 3000000000),
        ("forty", "long", "s", "forty"),
        ({"$decimal": "12.5"}, "doub", "d", 12.5),
        (7, "nmbr", "d", 7.0),
        ({"$decimal": "12.50"}, "TEXT", "s", "12.5"),
        ({"$date": "2024-05-01T10:30:00.000Z"}, "TEXT", "s", "2024-05-01T10:30:00.000Z"),
        ("hi", "data", "ay", {"$data": "aGk="}),
        (1, "list", "av", [1]),
        ({"a": {"$decimal": "0.5"}}, "reco", "a{sv}", {"a": "0.5"}),
        ({"$decimal": "-0.10"}, "", "s", "-0.1"),
        ({"$decimal": "-0.10"}, None, "s", "-0.1"),
        (True, "", "b", True),
    ]
    answers = ask(probe, [coerce(value, as_code) for value, as_code, _, _ in cases])
    for (value, as_code, signature, expected), answer in zip(cases, answers):
        check(f"coerce {value!r} as {as_code!r}", answer.get("ok")
              and answer["result"] == {"dbus": signature, "value": expected})
    missing = ask(probe, [{"op": "script.coerce", "as": "long"}])[0]
    check("a coercion needs a value", not missing.get("ok"))

    return check.report("interapp ops")


if __name__ == "__main__":
    sys.exit(main())
