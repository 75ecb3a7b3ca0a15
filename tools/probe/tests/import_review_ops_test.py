#!/usr/bin/env python3
"""The import review and the import rules through the probe, on a real
document. Run as: import_review_ops_test.py <probe>."""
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
            {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
            {"op": "doc.addTransaction", "path": doc, "date": "2024-06-03", "title": "Coffee", "type": "POS",
             "lines": [{"account": "Checking", "amount": "-3.50"}, {"account": "Food", "amount": "3.50"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2024-05-20", "title": "Rent", "type": "Check",
             "lines": [{"account": "Checking", "amount": "-900"}, {"amount": "900"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Amazon", "type": "POS",
             "lines": [{"account": "Food", "amount": "1"}], "rules": ['transaction.title BEGINSWITH[c] "AMZN"']},
        ])
        check("setup", all(a.get("ok") for a in setup))
        statement = [
            {"date": "2024-06-03", "payee": "Coffee", "amount": "-3.50", "category": "Food"},
            {"date": "2024-06-01", "payee": "Salary", "amount": "2000", "category": "Income:Salary"},
            {"date": "2024-06-02", "payee": "AMZN Mktp US", "amount": "-20.00"},
        ]

        cancelled, = run(probe, [
            {"op": "import.review", "path": doc, "account": "Checking", "items": statement, "select": [0, 1],
             "balance": {"ledgerBalance": "1234.5", "ledgerBalanceDate": "2024-06-30"}, "locale": "en_US",
             "finish": "cancel"},
        ])
        check("review answered", cancelled.get("ok"))
        r = cancelled.get("result", {})
        check("pending in table order, by date",
              [p["item"] for p in r.get("pending", [])] == [1, 2, 0])
        check("rules applied while preparing", [p["payee"] for p in r.get("pending", [])][1] == "Amazon"
              and r["pending"][1]["category"] == "Food")
        coffee = [e for e in r.get("existing", []) if e["amount"] == "-3.5"]
        check("the typed coffee is the counterpart, unticked",
              len(coffee) == 1 and r["pending"][2]["counterpart"] == coffee[0]["uniqueID"] and not r["pending"][2]["ticked"])
        check("others ticked", [p["ticked"] for p in r.get("pending", [])] == [True, True, False])
        check("read-outs", (r.get("objectCount"), r.get("balanceAfterImport")) == (2, "1076.5"))
        check("online balance text", r.get("onlineBalanceInfo") == "Online balance is $1,234.50 as of 6/30/24")
        check("pointers of the selection", r.get("pointers") == [coffee[0]["uniqueID"]] and r.get("noMatch") is None)
        check("cancel saves nothing and clears nothing",
              r.get("saves") == 0 and r.get("imported") == 0 and r.get("lastImportDate") is None
              and not any(e["cleared"] for e in r.get("existing", [])))

        waiting, = run(probe, [
            {"op": "import.review", "path": doc, "items": statement, "finish": "cancel"},
        ])
        r = waiting.get("result", {})
        check("a review without an account has nothing pending and no balance after import",
              waiting.get("ok") and r.get("pending") == [] and r.get("objectCount") == 0
              and "balanceAfterImport" in r and r["balanceAfterImport"] is None)

        imported, = run(probe, [
            {"op": "import.review", "path": doc, "account": "Checking", "items": statement, "untick": [1],
             "select": [1], "finish": "import"},
        ])
        r = imported.get("result", {})
        check("import answered", imported.get("ok"))
        check("no-match hint of an unticked item",
              r.get("noMatch") == "No Matching Transaction.\nThis transaction should be checked for import.")
        check("one ticked item imported with one save", (r.get("imported"), r.get("saves")) == (1, 1))
        check("the account is stamped", r.get("lastImportDate") is not None)
        amounts = sorted(e["amount"] for e in r.get("existing", []))
        check("the register after the import", amounts == ["-20", "-3.5", "-900"])
        check("the left-out coffee's counterpart is cleared now",
              [e["cleared"] for e in r.get("existing", []) if e["amount"] == "-3.5"] == [True])

        learned, rules = run(probe, [
            {"op": "import.review", "path": doc, "account": "Checking", "ask": True,
             "items": [{"date": "2024-07-01", "payee": "SQ *CORNER CAFE", "amount": "-4"},
                       {"date": "2024-07-02", "payee": "SQ *CORNER CAFE", "amount": "-5"}],
             "edits": [{"item": 0, "payee": "Corner Cafe", "category": "Food"}],
             "ruleAnswers": [{"button": 1000, "always": False}], "finish": "cancel"},
            {"op": "import.rules", "path": doc},
        ])
        r = learned.get("result", {})
        check("the rule question", r.get("questions") == [
            {"message": 'Do you want to make an import rule for "SQ *CORNER CAFE"?',
             "informative": "If you create the rule 1 transaction will be modified."}])
        check("the answer applied the rule to the other item",
              [(p["payee"], p["category"]) for p in r.get("pending", [])] == [("Corner Cafe", "Food")] * 2)
        check("cancel saved what was learned", r.get("saves") == 1)
        stored = rules.get("result", {})
        formats = [x["predicate"] for x in stored.get("rules", [])]
        check("the learned rule is stored with its template",
              any(f.startswith('transaction.title ==[c,128] "SQ *CORNER CAFE" AND account.uniqueID == ') for f in formats)
              and {"predicate": 'transaction.title BEGINSWITH[c] "AMZN"', "template": "Amazon"} in stored.get("rules", [])
              and "Corner Cafe" in stored.get("templates", []))

        refused = run(probe, [
            {"op": "import.review", "path": doc, "account": "Nowhere", "items": []},
            {"op": "import.review", "path": doc, "account": "Checking", "items": [{"date": "soon"}]},
            {"op": "import.review", "path": doc, "account": "Checking", "items": statement, "tick": [9]},
            {"op": "import.review", "path": doc, "account": "Checking", "items": statement, "finish": "later"},
        ])
        check("bad requests are refused", all(not a.get("ok") and a["error"]["message"] for a in refused))

    # The match window around a statement line at noon reaches 4 days and
    # 12 hours either way from that time of day, both ends included.
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Window.mirvodoc"
        existing = [("2024-03-05T23:59:00Z", "Too early", "-25.00"), ("2024-03-06T00:00:00Z", "First instant", "-25.00"),
                    ("2024-03-15T00:00:00Z", "Last instant", "-40.00"), ("2024-03-15T00:01:00Z", "Too late", "-40.00")]
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        ] + [{"op": "doc.addTransaction", "path": doc, "date": date, "title": title, "type": "POS",
              "lines": [{"account": "Checking", "amount": amount}, {"amount": amount.lstrip("-")}]}
             for date, title, amount in existing])
        check("window setup", all(a.get("ok") for a in setup))
        noon = [{"date": "2024-03-10T12:00:00", "payee": "Lunch", "amount": "-25.00"},
                {"date": "2024-03-10T12:00:00", "payee": "Fuel", "amount": "-40.00"}]
        answers = run(probe, [
            {"op": "import.review", "path": doc, "account": "Checking", "items": noon, "select": [item],
             "timeZone": "UTC", "finish": "cancel"} for item in (0, 1)])
        check("window reviews answered", all(a.get("ok") for a in answers))
        for answer, expected in zip(answers, ("First instant", "Last instant")):
            r = answer.get("result", {})
            ids = {e["date"][:16]: e["uniqueID"] for e in r.get("existing", [])}
            wanted = ids.get({"First instant": "2024-03-06T00:00", "Last instant": "2024-03-15T00:00"}[expected])
            pending = {p["payee"]: p for p in r.get("pending", [])}
            payee = "Lunch" if expected == "First instant" else "Fuel"
            check("the noon line keeps its time", pending.get(payee, {}).get("date", "").startswith("2024-03-10T12:00"))
            check("pointers of the %s: the %s item only" % (payee, expected), r.get("pointers") == [wanted])
            check("the %s item is the counterpart, the line unticked" % expected,
                  pending.get(payee, {}).get("counterpart") == wanted and not pending[payee]["ticked"])

    return check.report("import review ops")


if __name__ == "__main__":
    sys.exit(main())
