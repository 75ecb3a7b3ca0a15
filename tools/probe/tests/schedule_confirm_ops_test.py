#!/usr/bin/env python3
"""The schedule confirmation sheet through the probe on a real document:
the due rows, an edited amount, posting a later row before an earlier one,
skipping, rebuilding, the filter default and bad requests.
Run as: schedule_confirm_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, run


def dates(rows):
    return [r["date"][:10] for r in rows]


def main():
    probe = sys.argv[1]
    check = Checks()
    os.environ["TZ"] = "UTC"

    with tempfile.TemporaryDirectory() as folder:
        os.environ["MIRVO_CALENDAR_STORE"] = folder + "/calendars"
        doc = folder + "/Books.mirvodoc"
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Rent", "debit": True},
            {"op": "doc.addTemplate", "path": doc, "title": "Landlord", "amount": "-900",
             "lines": [{"account": "Rent", "amount": "900"}],
             "schedules": [{"account": "Checking", "nextDate": "2025-02-10", "interval": 2, "multiplier": 1,
                            "unlimited": False, "posts": 6, "reminder": True}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Gym", "amount": "-30",
             "schedules": [{"account": "Savings", "nextDate": "2025-05-01", "interval": 2, "multiplier": 1,
                            "unlimited": True, "reminder": True}]},
        ])
        check("setup", all(a.get("ok") for a in setup))

        # The default is missing: the sheet writes 1 and lists only what is due.
        first, everything = run(probe, [
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15T12:00:00"},
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15T12:00:00", "onlyShowOverdue": False},
        ])
        check("due rows", first.get("ok") and dates(first["result"]["lists"][0]) == ["2025-02-10", "2025-03-10", "2025-04-10"])
        check("row texts", first["result"]["lists"][0][0] == {"date": "2025-02-10T00:00:00", "title": "Landlord", "amount": "-900"})
        check("opening changes nothing", first["result"]["transactions"] == [] and first["result"]["schedules"] == [
            {"nextDate": "2025-02-10T00:00:00", "numberOfPosts": 6}, {"nextDate": "2025-05-01T00:00:00", "numberOfPosts": 0}])
        check("the filter off shows every schedule's next occurrence",
              dates(everything["result"]["lists"][0]) == ["2025-02-10", "2025-03-10", "2025-04-10", "2025-05-01"])
        kept = run(probe, [{"op": "schedule.confirm", "path": doc, "now": "2025-04-15",
                            "defaults": {"ScheduledTransactionsConfirmFilter": 0}}])[0]
        check("a stored 0 lists every schedule", len(kept["result"]["lists"][0]) == 4)

        # Only 10 March, edited: it posts as edited, and the schedule steps past it.
        confirmed = run(probe, [{"op": "schedule.confirm", "path": doc, "now": "2025-04-15T12:00:00", "onlyShowOverdue": True,
                                 "steps": [{"edit": {"row": 1, "amount": "-99"}}, {"post": [1]}, {"skip": [0]},
                                           {"rebuild": True}]}])[0]
        check("confirm answered", confirmed.get("ok"))
        result = confirmed.get("result", {})
        lists = result.get("lists", [])
        check("a list at opening and after each step", len(lists) == 5)
        check("the edit shows in the row", lists[1][1]["amount"] == "-99")
        check("the posted row leaves the list", dates(lists[2]) == ["2025-02-10", "2025-04-10"])
        check("the skipped row behind the schedule leaves it", dates(lists[3]) == ["2025-04-10"])
        check("a rebuild does not offer 10 March again", dates(lists[4]) == ["2025-04-10"])
        check("the edited amount is posted", result.get("transactions") == [
            {"date": "2025-03-10T00:00:00", "title": "Landlord", "account": "Checking", "amount": "-99"}])
        check("each step counts", result.get("schedules", [None])[0] == {"nextDate": "2025-04-10T00:00:00", "numberOfPosts": 4})

        rest = run(probe, [
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15", "steps": [{"post": [0]}]},
            {"op": "doc.templates", "path": doc, "payee": "Landlord", "whole": True},
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15"},
        ])
        check("the template stays", rest[1]["result"]["templates"][0]["amount"] == "-900")
        check("nothing due is left", rest[0]["result"]["transactions"][0]["date"] == "2025-04-10T00:00:00"
              and rest[2]["result"]["lists"] == [[]])

        # A schedule with an event: building rows leaves the calendar alone,
        # a posting through the document moves the event with the schedule.
        events = run(probe, [
            {"op": "doc.addTemplate", "path": doc, "title": "Water", "amount": "-20",
             "schedules": [{"account": "Savings", "nextDate": "2025-01-20", "interval": 2, "multiplier": 1,
                            "unlimited": True, "reminder": True, "calendar": "Bills"}]},
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15"},
            {"op": "doc.templates", "path": doc, "payee": "Water", "whole": True},
        ])
        water = events[2]["result"]["templates"][0]["schedules"][0]
        check("rows leave the event", water["eventNextDate"] == "2025-01-20T00:00:00" and water["nextDate"] == water["eventNextDate"])
        rows = events[1]["result"]["lists"][0]
        february = next(i for i, r in enumerate(rows) if r["title"] == "Water" and r["date"].startswith("2025-02-20"))
        moved = run(probe, [
            {"op": "schedule.confirm", "path": doc, "now": "2025-04-15", "steps": [{"post": [february]}]},
            {"op": "doc.templates", "path": doc, "payee": "Water", "whole": True},
        ])
        water = moved[1]["result"]["templates"][0]["schedules"][0]
        check("a posting moves schedule and event together",
              water["nextDate"] == "2025-03-20T00:00:00" and water["eventNextDate"] == "2025-03-20T00:00:00")
        run(probe, [{"op": "doc.deleteTemplate", "path": doc, "template": "Water"}])

        bad = run(probe, [
            {"op": "schedule.confirm", "path": doc, "now": "2025-06-15", "steps": [{"post": [7]}]},
            {"op": "schedule.confirm", "path": doc, "now": "2025-06-15", "steps": [{"edit": {"row": 0, "amount": "x"}}]},
            {"op": "schedule.confirm", "path": doc, "now": "someday"},
            {"op": "schedule.confirm", "path": doc, "now": "2025-06-15", "steps": [{"fly": True}]},
            {"op": "schedule.confirm", "path": doc, "now": "2025-06-15"},
        ])
        check("bad requests are refused", all(not a.get("ok") and a.get("error") for a in bad[:4]))
        # Schedules by next date, each with its occurrences in date order.
        check("and post nothing", dates(bad[4]["result"]["lists"][0]) == ["2025-05-01", "2025-06-01", "2025-05-10", "2025-06-10"])

    return check.report("schedule confirm ops")


if __name__ == "__main__":
    sys.exit(main())
