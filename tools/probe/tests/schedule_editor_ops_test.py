#!/usr/bin/env python3
"""The schedule editor through the probe, on a real document with a calendar
store in a temporary folder: the boxes it opens with, the calendar option,
added and deleted boxes, Save and Cancel.
Run as: schedule_editor_ops_test.py <probe>."""
import glob
import os
import sys
import tempfile

from probe_client import Checks, run


def result(answer):
    return answer.get("result", {}) if answer.get("ok") else {}


def main():
    probe = sys.argv[1]
    check = Checks()
    os.environ["TZ"] = "UTC"

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        store = folder + "/calendars"
        os.environ["MIRVO_CALENDAR_STORE"] = store
        for calendar in ("Bills", "Home"):
            os.makedirs(os.path.join(store, calendar))

        def events(calendar):
            return len(glob.glob(os.path.join(store, calendar, "*.ics")))

        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 0, "currency": "USD"},
            {"op": "doc.addTemplate", "path": doc, "title": "Gym", "amount": "-40"},
            {"op": "doc.addTemplate", "path": doc, "title": "Rent", "amount": "-900",
             "schedules": [{"account": "Checking", "nextDate": "2025-03-01", "calendar": "Bills"},
                           {"account": "Checking", "nextDate": "2025-03-15"}]},
        ])
        check("setup", all(a.get("ok") for a in setup))
        check("setup made one event", events("Bills") == 1)

        # -- a template without schedules: one box dated now; Cancel leaves none
        cancelled, = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Gym", "now": "2025-04-15T09:30:00", "end": "cancel"}])
        check("cancel answers", cancelled.get("ok"))
        check("one new box: now, the last active source account, option off",
              result(cancelled).get("boxesAtOpen") == [
                  {"account": "Savings", "nextDate": "2025-04-15T09:30:00", "addToiCal": False}])
        check("cancel leaves no schedule", result(cancelled).get("schedules") == [])
        listed, = run(probe, [{"op": "doc.templates", "path": doc}])
        gym = [t for t in result(listed).get("templates", []) if t.get("title") == "Gym"]
        check("nothing stored after cancel", len(gym) == 1 and gym[0].get("schedules") == [])

        # -- the option on makes an all-day event in the last calendar
        saved, = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Gym", "now": "2025-04-15T09:30:00",
             "steps": [{"set": {"box": 0, "addToiCal": True, "account": "Checking", "interval": 0}}], "end": "save"}])
        schedules = result(saved).get("schedules", [])
        check("save answers", saved.get("ok"))
        check("one schedule as doc.templates lists it",
              len(schedules) == 1 and schedules[0].get("account") == "Checking"
              and schedules[0].get("nextDate") == "2025-04-15T09:30:00" and schedules[0].get("interval") == 0
              and schedules[0].get("calendar") == "Home" and schedules[0].get("eventID"))
        check("the event is in the store", events("Home") == 1)
        listed, = run(probe, [{"op": "doc.templates", "path": doc}])
        gym = [t for t in result(listed).get("templates", []) if t.get("title") == "Gym"]
        check("the answer is what is stored", len(gym) == 1 and gym[0].get("schedules") == schedules)

        # -- opened again the option is on; off removes the event
        off, = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Gym",
             "steps": [{"set": {"box": 0, "addToiCal": False}}], "end": "save"}])
        check("the box opens with its event", result(off).get("boxesAtOpen", [{}])[0].get("addToiCal") is True)
        check("option off clears the link", [(s.get("eventID"), s.get("eventNextDate"), s.get("calendar"))
                                             for s in result(off).get("schedules", [])] == [(None, None, None)])
        check("option off removes the event", events("Home") == 0)

        # -- add and delete boxes; a deleted box's schedule goes with its event
        rent = setup[4].get("result", {}).get("schedules", [])
        edited, = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Rent", "now": "2025-05-01T08:00:00",
             "steps": [{"delete": 0}, {"add": True}, {"set": {"box": 1, "calendar": "Bills", "addToiCal": True}}],
             "end": "save"}])
        check("rent opens with both boxes",
              result(edited).get("boxesAtOpen") == [
                  {"account": "Checking", "nextDate": "2025-03-01T00:00:00", "addToiCal": True},
                  {"account": "Checking", "nextDate": "2025-03-15T00:00:00", "addToiCal": False}])
        kept = result(edited).get("schedules", [])
        check("the first schedule is deleted, the second kept, one added",
              sorted(s.get("nextDate") for s in kept) == ["2025-03-15T00:00:00", "2025-05-01T08:00:00"]
              and rent and rent[0] not in [s.get("uniqueID") for s in kept] and rent[1] in [s.get("uniqueID") for s in kept])
        check("the deleted schedule's event is gone, the new one's made", events("Bills") == 1)

        # -- deleting every box deletes every schedule
        emptied, = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Rent", "steps": [{"delete": 0}, {"delete": 0}]}])
        check("deleting every box deletes every schedule", result(emptied).get("schedules") == [])
        check("and their events", events("Bills") == 0)

        # -- refusals change nothing
        refused = run(probe, [
            {"op": "schedule.edit", "path": doc, "template": "Gym", "steps": [{"delete": 3}]},
            {"op": "schedule.edit", "path": doc, "template": "Gym", "steps": [{"set": {"box": 0, "interval": 9}}]},
            {"op": "schedule.edit", "path": doc, "template": "Gym", "steps": [{"set": {"box": 0, "account": "Nowhere"}}]},
            {"op": "schedule.edit", "path": doc, "template": "Gym", "steps": [{"set": {"box": 0, "calendar": "Work"}}]},
            {"op": "schedule.edit", "path": doc, "template": "Gym", "end": "later"},
            {"op": "schedule.edit", "path": doc, "template": "Nobody"},
        ])
        check("bad steps are refused", [a.get("ok") for a in refused] == [False] * 6)
        check("a refused step names the editor's error",
              [a.get("error", {}).get("domain") for a in refused[:4]] == ["QVTScheduleMatchTemplateEditorErrorDomain"] * 4)
        listed, = run(probe, [{"op": "doc.templates", "path": doc}])
        gym = [t for t in result(listed).get("templates", []) if t.get("title") == "Gym"]
        check("refusals stored nothing", len(gym) == 1 and len(gym[0].get("schedules")) == 1
              and gym[0]["schedules"][0].get("interval") == 0)

    return check.report("schedule editor ops")


if __name__ == "__main__":
    sys.exit(main())
