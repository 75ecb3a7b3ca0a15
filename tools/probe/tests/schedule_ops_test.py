#!/usr/bin/env python3
"""Schedules through the probe on a real document and a calendar store in a
temporary folder: posting, skipping, the due and report passes, dropped
transactions, excluded payees, deletions and the events another calendar
program (Python's icalendar) reads. Run as: schedule_ops_test.py <probe>."""
import glob
import os
import subprocess
import sys
import tempfile

from probe_client import Checks, run

MOVE_EVENT = r"""
import sys, datetime, icalendar
path = sys.argv[1]
cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
ev = next(c for c in cal.walk() if c.name == 'VEVENT')
print(ev.decoded('DTSTART').isoformat(), ev.decoded('DTEND').isoformat(), str(ev['SUMMARY']), str(ev['URL']), sep='|')
ev['DTSTART'].dt = ev.decoded('DTSTART') + datetime.timedelta(days=2)
ev['DTEND'].dt = ev.decoded('DTEND') + datetime.timedelta(days=2)
open(path, 'wb').write(cal.to_ical())
"""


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
        ])
        check("setup", all(a.get("ok") for a in setup))

        rent, counted, reminded, split = run(probe, [
            {"op": "doc.addTemplate", "path": doc, "title": "Landlord", "type": "Check", "amount": "-900",
             "lines": [{"account": "Rent", "amount": "900"}],
             "schedules": [{"account": "Checking", "nextDate": "2023-01-31T14:30:00", "calendar": "Bills"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Gym", "amount": "-30",
             "schedules": [{"account": "Savings", "nextDate": "2023-02-01", "unlimited": False, "posts": 1}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Tax", "amount": "-50",
             "schedules": [{"account": "Checking", "nextDate": "2023-02-15", "reminder": True}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Split", "rules": ['title BEGINSWITH[c] "SPL"'], "lines": [
                {"amount": "5"}, {"amount": "-3"}, {"amount": "-7"}]},
        ])
        check("templates added", all(a.get("ok") for a in (rent, counted, reminded, split)))
        rent_schedule = rent["result"]["schedules"][0]

        listed = run(probe, [{"op": "doc.templates", "path": doc, "payee": "LAND"},
                             {"op": "doc.templates", "path": doc, "payee": "split", "whole": True},
                             {"op": "doc.templates", "path": doc, "predicate": 'title BEGINSWITH[c] "SPL"'},
                             {"op": "doc.templates", "path": doc, "predicate": 'title BEGINSWITH "SPL"'}])
        landlord = listed[0]["result"]["templates"]
        check("prefix look-up ignores case", [t["title"] for t in landlord] == ["Landlord"])
        schedule = landlord[0]["schedules"][0] if landlord else {}
        check("the schedule keeps an event in its calendar",
              (schedule.get("calendar"), schedule.get("eventNextDate")) == ("Bills", "2023-01-31T14:30:00"))
        check("the most negative account-less line is the main line",
              listed[1]["result"]["templates"][0]["mainLine"]["amount"] == "-7")
        check("templates by the exact text of a rule's predicate",
              [t["title"] for t in listed[2]["result"]["templates"]] == ["Split"]
              and listed[3]["result"]["templates"] == [])

        events = glob.glob(folder + "/calendars/Bills/*.ics")
        check("one event file", len(events) == 1)
        moved = subprocess.run(["/usr/bin/python3", "-c", MOVE_EVENT, events[0]], capture_output=True, text=True)
        fields = moved.stdout.strip().split("|")
        # What is paid, without its sign, as the account's currency formats
        # it, between payee and account.
        check("another program reads the all-day event", moved.returncode == 0 and fields[:2] == ["2023-01-31", "2023-02-01"]
              and fields[2].startswith("Landlord ") and "-" not in fields[2] and fields[2].endswith("900.00 Checking"))
        check("the link escapes the question mark",
              len(fields) == 4 and fields[3].endswith("Books.mirvodoc%3Ftransactiontemplate=" + rent_schedule))

        # The event now says 2 February: the pass follows it before posting.
        due = run(probe, [{"op": "doc.postDue", "path": doc, "now": "2023-02-01T12:00:00"},
                          {"op": "doc.templates", "path": doc}])
        check("the due pass posts the counted one and leaves the reminder", due[0].get("ok")
              and len(due[0]["result"]["posted"]) == 1
              and due[0]["result"]["forConfirmation"] == [])
        by_title = {t["title"]: t for t in due[1]["result"]["templates"]}
        check("the moved event moved the schedule",
              by_title["Landlord"]["schedules"][0]["nextDate"] == "2023-02-02T00:00:00")
        check("the last counted posting deleted the schedule", by_title["Gym"]["schedules"] == [])

        posted = run(probe, [
            {"op": "doc.post", "path": doc, "schedule": rent_schedule},
            {"op": "doc.post", "path": doc, "schedule": rent_schedule, "skip": True},
            {"op": "doc.postDue", "path": doc, "now": "2023-03-01T00:00:00"},
            {"op": "doc.postDue", "path": doc, "end": "2023-12-31", "mode": "report"},
            {"op": "doc.templates", "path": doc, "payee": "Landlord", "whole": True},
        ])
        transaction = posted[0].get("result", {}).get("transaction") or {}
        check("a posting copies the template", (transaction.get("date"), transaction.get("title"), transaction.get("type"),
                                                transaction.get("checkNumber")) == ("2023-02-02T00:00:00", "Landlord", "Check", 1))
        check("its lines", sorted((l["account"], l["amount"]) for l in transaction.get("lines", []))
              == [("Checking", "-900"), ("Rent", "900")])
        check("and moves the schedule on by the day fields",
              posted[0]["result"]["schedule"]["nextDate"] == "2023-03-02T00:00:00")
        check("a skip posts nothing and moves on", posted[1]["result"]["transaction"] is None
              and posted[1]["result"]["schedule"]["nextDate"] == "2023-04-02T00:00:00")
        check("the reminder waits for confirmation", posted[2]["result"]["forConfirmation"] == [reminded["result"]["schedules"][0]]
              and posted[2]["result"]["posted"] == [])
        # Landlord: 2 April to 2 December; Tax: 15 February to 15 December.
        check("the report pass counts every occurrence", posted[3].get("result") == {"posted": 9 + 11})
        check("the report pass saved nothing",
              posted[4]["result"]["templates"][0]["schedules"][0]["nextDate"] == "2023-04-02T00:00:00")

        drops = run(probe, [
            {"op": "doc.drop", "path": doc, "as": "schedules", "transactions": [
                {"accountFullName": "Checking", "date": "2023-01-31T09:15:00", "title": "Power", "amount": "-60",
                 "lines": [{"account": "Utilities:Power", "amount": "60", "memo": "meter"}]},
                {"accountFullName": "Brokerage", "date": "2023-01-05", "title": "Lost", "amount": "-1"},
                {"accountFullName": "Checking", "date": "2023-01-06", "title": "Never", "amount": "-1"}]},
            {"op": "doc.drop", "path": doc, "as": "templates", "transactions": [
                {"accountFullName": "Nowhere", "date": "2023-01-05", "title": "Memorized", "amount": "-2"}]},
            {"op": "doc.templates", "path": doc, "payee": "Power", "whole": True},
        ])
        dropped = drops[0].get("result", {})
        check("a drop of 31 January is due 28 February at the same time",
              [c["nextDate"] for c in dropped.get("created", [])] == ["2023-02-28T09:15:00"])
        error = dropped.get("error") or {}
        check("the missing account stops the drop with its error",
              (error.get("domain"), error.get("code"), error.get("message"), error.get("recoverySuggestion"))
              == ("ScheduleMatchHydrationFromDehydratedTransactionError", 137, "Account Not Found.",
                  "Try inserting the transactions into an account named Brokerage."))
        check("templates need no account", drops[1]["result"]["error"] is None
              and len(drops[1]["result"]["created"]) == 1 and drops[1]["result"]["created"][0]["schedule"] is None)
        power = drops[2]["result"]["templates"]
        check("the dropped line made its category", power and power[0]["lines"] == [
            {"account": "Utilities:Power", "amount": "60", "memo": "meter", "variableAmount": False}])

        payees = run(probe, [
            {"op": "doc.payees", "path": doc, "add": ["Shop", "Shop", "Bank"]},
            {"op": "doc.payees", "path": doc},
            {"op": "doc.payees", "path": doc, "clear": True},
        ])
        check("an excluded payee added twice is kept once",
              payees[0]["result"]["excludedPayees"] == ["Bank", "Shop"]
              and payees[1]["result"]["excludedPayees"] == ["Bank", "Shop"])
        check("clearing forgets them", payees[2]["result"]["excludedPayees"] == [])

        deletions = run(probe, [
            {"op": "doc.canEditTemplate", "path": doc, "template": "Landlord"},
            {"op": "doc.deleteAccount", "path": doc, "account": "Checking"},
            {"op": "doc.templates", "path": doc, "payee": "Landlord", "whole": True},
            {"op": "doc.deleteTemplate", "path": doc, "template": "Landlord"},
            {"op": "doc.templates", "path": doc, "payee": "Landlord", "whole": True},
            {"op": "doc.deleteAccount", "path": doc, "account": "Nowhere"},
        ])
        check("an ordinary template is editable", deletions[0].get("result") == {"editable": True, "error": None})
        check("deleting an account deletes its schedules, not the template",
              deletions[1].get("result") == {"deleted": True}
              and deletions[2]["result"]["templates"][0]["schedules"] == [])
        check("deleting a template", deletions[3].get("result") == {"deleted": True}
              and deletions[4]["result"]["templates"] == [])
        check("an unknown account is refused", not deletions[5].get("ok"))
        # The record of the one posting stays; the deleted schedule's pending event went.
        check("only the record stays in the calendar", len(glob.glob(folder + "/calendars/Bills/*.ics")) == 1)

    return check.report("schedule ops")


if __name__ == "__main__":
    sys.exit(main())
