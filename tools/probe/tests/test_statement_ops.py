#!/usr/bin/env python3
"""The probe's statement operations on real documents: the proposal of the
next statement and the making of one with the line items of its period.
Run as: test_statement_ops.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        count = [0]

        def book():
            """A fresh document: Checking with line items around March 2024."""
            count[0] += 1
            doc = f"{folder}/Books{count[0]}.mirvodoc"

            def add(date, amount):
                return {"op": "doc.addTransaction", "path": doc, "date": date,
                        "lines": [{"account": "Checking", "amount": amount}]}

            answers = ask(probe, [
                {"op": "doc.create", "path": doc, "password": None},
                {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
                {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
                add("2024-02-29T12:00:00Z", "100"),
                add("2024-03-01T08:00:00Z", "-10"),
                add("2024-03-10T12:00:00Z", "-20"),
                add("2024-03-31T23:00:00Z", "-30"),
                add("2024-04-01T00:00:00Z", "-1000"),
            ])
            if not all(a.get("ok") for a in answers):
                raise AssertionError(f"setup failed: {answers}")
            ids = [a["result"]["lines"][0]["uniqueID"] for a in answers[3:]]
            marked = ask(probe, [{"op": "statement.markCleared", "path": doc, "lineItems": [ids[1], ids[3], ids[4]]}])[0]
            check("marked cleared", marked.get("ok")
                  and [l["reconciledState"] for l in marked["result"]["lineItems"]] == [1, 1, 1])
            return doc, ids

        def propose(doc, now, zone="UTC"):
            return ask(probe, [{"op": "statement.propose", "path": doc, "account": "Checking",
                                "now": now, "timeZone": zone}])[0]

        def create(doc, start, end, start_balance, end_balance, populate=None, zone="UTC"):
            request = {"op": "statement.create", "path": doc, "account": "Checking", "startDate": start,
                       "endDate": end, "startBalance": start_balance, "endBalance": end_balance, "timeZone": zone}
            if populate is not None:
                request["populate"] = populate
            return ask(probe, [request])[0]

        doc, ids = book()
        before, morning, uncleared, last_day, after = ids

        first = propose(doc, "2024-03-15T10:00:00Z")
        check("no statement: the current month, closed at the balance before its last day", first.get("result") == {
            "startDate": "2024-03-01T00:00:00.000Z", "endDate": "2024-03-31T00:00:00.000Z",
            "startBalance": None, "endBalance": "70"})
        tokyo = propose(doc, "2024-03-31T23:30:00Z", "Asia/Tokyo")
        check("Tokyo is in April already", tokyo.get("result", {}).get("startDate") == "2024-03-31T15:00:00.000Z"
              and tokyo["result"]["endDate"] == "2024-04-29T15:00:00.000Z")
        new_york = propose(doc, "2024-04-01T02:00:00Z", "America/New_York")
        check("New York is still in March", new_york.get("result", {}).get("startDate") == "2024-03-01T05:00:00.000Z"
              and new_york["result"]["endDate"] == "2024-03-31T04:00:00.000Z")

        # Each option on a document of its own, the period starting at noon
        # of its first day: cleared ones count from its midnight, all from noon.
        for populate, expected, difference in [(None, [morning, last_day], "-20"), (1, [morning, last_day], "-20"),
                                               (0, [], "-60"), (2, [uncleared, last_day], "-10"),
                                               (9, [morning, last_day], "-20")]:
            doc_n, ids_n = book()
            index = {old: new for old, new in zip(ids, ids_n)}
            made = create(doc_n, "2024-03-01T12:00:00Z", "2024-03-31", "100", "40", populate)
            check(f"populate {populate}: line items", made.get("ok")
                  and made["result"]["lineItems"] == [index[i] for i in expected])
            check(f"populate {populate}: difference", made.get("result", {}).get("difference") == difference)
            check(f"populate {populate}: balanced", made.get("result", {}).get("balanced") is False)
            check(f"populate {populate}: an id", len(made.get("result", {}).get("uniqueID", "")) > 0)

        # A month-end statement (saved): the whole next month follows, opening at its ending balance.
        month_end = create(doc, "2024-01-01", "2024-01-31", None, "250", 0)
        check("month-end statement", month_end.get("ok") and month_end["result"]["lineItems"] == []
              and month_end["result"]["difference"] == "250" and month_end["result"]["balanced"] is False)
        check("after month end", propose(doc, "2030-01-01T00:00:00Z").get("result") == {
            "startDate": "2024-02-01T00:00:00.000Z", "endDate": "2024-02-29T00:00:00.000Z",
            "startBalance": "250", "endBalance": "0"})
        mid = create(doc, "2024-02-01", "2024-02-15", "250", "7.5")
        check("mid-month statement", mid.get("ok"))
        check("after the 15th: the 16th to the 15th", propose(doc, "2030-01-01T00:00:00Z").get("result") == {
            "startDate": "2024-02-16T00:00:00.000Z", "endDate": "2024-03-15T00:00:00.000Z",
            "startBalance": "7.5", "endBalance": "70"})
        # A line item already in a statement stays where it is.
        march = create(doc, "2024-02-16", "2024-03-31", "7.5", "40", 2)
        check("taken ones stay out", march.get("ok") and march["result"]["lineItems"]
              == [before, morning, uncleared, last_day])
        again = create(doc, "2024-03-01", "2024-03-31", "0", "0", 2)
        check("nothing left to take", again.get("ok") and again["result"]["lineItems"] == [])

        refusals = ask(probe, [
            {"op": "statement.propose", "path": doc, "account": "Nowhere", "now": "2024-03-15T10:00:00Z"},
            {"op": "statement.propose", "path": doc, "account": "Food", "now": "2024-03-15T10:00:00Z"},
            {"op": "statement.propose", "path": doc, "account": "Checking", "now": "yesterday"},
            {"op": "statement.propose", "path": doc, "account": "Checking", "timeZone": "Mars/Olympus"},
            {"op": "statement.create", "path": doc, "account": "Checking", "startDate": "2024-13-45",
             "endDate": "2024-03-31", "startBalance": None, "endBalance": "1"},
            {"op": "statement.create", "path": doc, "account": "Checking", "startDate": "2024-03-01",
             "endDate": "2024-03-31", "startBalance": "ten", "endBalance": "1"},
            {"op": "statement.create", "path": doc, "account": "Checking", "endDate": "2024-03-31"},
            {"op": "statement.markCleared", "path": doc, "lineItems": ["no-such-id"]},
        ])
        check("refusals", all(not a["ok"] and a["error"]["domain"] == "MirvoProbe" for a in refusals))
        check("refusals made nothing", propose(doc, "2030-01-01T00:00:00Z").get("result", {}).get("startDate")
              == "2024-04-01T00:00:00.000Z")

    return check.report("statement ops")


if __name__ == "__main__":
    sys.exit(main())
