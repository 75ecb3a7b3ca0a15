#!/usr/bin/env python3
"""Transaction templates made and read through the probe, on a real document.
Run as: template_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()
    # Answers give local times; UTC makes them the times written here.
    os.environ["TZ"] = "UTC"

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        os.environ["MIRVO_CALENDAR_STORE"] = folder + "/calendars"
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Housing:Rent", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Utilities", "debit": True},
        ])
        check("setup", all(a.get("ok") for a in setup))

        rent, bare, empty_lines, listed = run(probe, [
            {"op": "doc.addTemplate", "path": doc, "title": "Rent", "note": "flat", "type": "Check", "amount": "-900",
             "lines": [{"account": "Housing:Rent", "amount": "850", "memo": "base"},
                       {"account": "Utilities", "amount": "50", "variableAmount": True}],
             "rules": [],
             "schedules": [{"account": "Checking", "nextDate": "2025-03-01T08:00:00Z", "interval": 3,
                            "multiplier": 2, "unlimited": False, "posts": 4, "reminder": True, "eventID": "e-1"},
                           {"account": "Checking"}]},
            {"op": "doc.addTemplate", "path": doc},
            {"op": "doc.addTemplate", "path": doc, "title": "Nothing", "lines": []},
            {"op": "doc.templates", "path": doc},
        ])
        check("added", rent.get("ok") and rent["result"]["uniqueID"] and len(rent["result"]["schedules"]) == 2)
        listed_templates = listed.get("result", {}).get("templates", [])
        templates = {t["uniqueID"]: t for t in listed_templates}
        stored = templates.get(rent.get("result", {}).get("uniqueID"), {})
        check("template values", (stored.get("title"), stored.get("note"), stored.get("type"), stored.get("amount"))
              == ("Rent", "flat", "Check", "-900"))
        check("lines in order", [(l["account"], l["amount"], l["memo"], l["variableAmount"]) for l in stored.get("lines", [])]
              == [("Housing:Rent", "850", "base", False), ("Utilities", "50", None, True)])
        schedules = {s["uniqueID"]: s for s in stored.get("schedules", [])}
        check("schedule ids answered", set(schedules) == set(rent.get("result", {}).get("schedules", [])))
        first = schedules.get(rent["result"]["schedules"][0], {}) if rent.get("ok") else {}
        check("schedule values",
              (first.get("account"), first.get("nextDate"), first.get("interval"), first.get("multiplier"),
               first.get("unlimited"), first.get("posts"), first.get("reminder"), first.get("eventID"))
              == ("Checking", "2025-03-01T08:00:00", 3, 2, False, 4, True, "e-1"))
        check("the template's next date and account are its earliest schedule's",
              (stored.get("nextDate"), stored.get("defaultAccount")) == ("2025-03-01T08:00:00", "Checking"))
        check("no main line when every line has an account", stored.get("mainLine", 0) is None)
        second = schedules.get(rent["result"]["schedules"][1], {}) if rent.get("ok") else {}
        check("a new schedule's defaults: monthly without end",
              (second.get("interval"), second.get("multiplier"), second.get("unlimited"), second.get("reminder"))
              == (2, 1, True, False))

        bare_stored = templates.get(bare.get("result", {}).get("uniqueID"), {})
        check("a bare template is a withdrawal with one empty line",
              bare.get("ok") and bare["result"]["schedules"] == [] and bare_stored.get("type") == "Withdrawal"
              and bare_stored.get("title") is None
              and [(l["account"], l["amount"]) for l in bare_stored.get("lines", [])] == [(None, None)])
        check("an empty lines array leaves none",
              templates.get(empty_lines.get("result", {}).get("uniqueID"), {}).get("lines") == [])
        check("listed by title", [t["title"] for t in listed_templates] == [None, "Nothing", "Rent"])
        check("a bare template's empty line is its main line",
              bare_stored.get("mainLine") == {"account": None, "amount": None, "memo": None, "variableAmount": False})

        refusals = run(probe, [
            {"op": "doc.addTemplate", "path": doc, "title": "X", "type": "No Such Type"},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "lines": [{"account": "Nowhere"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{"account": "Utilities"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "amount": 5},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "rules": ["payee =="]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{"account": "Checking", "calendar": True}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{"account": "Checking", "calendar": "../up"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{"account": "Checking", "posts": -1}]},
            {"op": "doc.addTemplate", "path": doc, "title": "X", "schedules": [{"account": "Checking", "nextDate": "soon"}]},
            {"op": "doc.templates", "path": doc},
        ])
        *refused, after = refusals
        check("each bad request is refused", all(not a.get("ok") and a["error"]["message"] for a in refused))
        check("a rule must read as a predicate", "predicate" in refused[5]["error"]["message"])
        check("a calendar is named by a string", "string" in refused[6]["error"]["message"])
        check("a calendar's name is a plain folder name", "calendar" in refused[7]["error"]["message"])
        check("a refused request saves nothing", len(after.get("result", {}).get("templates", [])) == 3)

    return check.report("template ops")


if __name__ == "__main__":
    sys.exit(main())
