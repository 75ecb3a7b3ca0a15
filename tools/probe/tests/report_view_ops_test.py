#!/usr/bin/env python3
"""The report view, the report editor and the new-report assistant through
the probe: reloads folded into one, schedules posted into the scratch pad
only, the assistant's steps and the report it makes, and what the editor
opens with and saves.
Run as: report_view_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def build(doc):
    answers = ask(PROBE, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food:Fruit", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Rent", "debit": True},
        # Monthly from 20 January: 20 January and 20 February fall in February's report period end.
        {"op": "doc.addTemplate", "path": doc, "title": "Gym", "amount": "-30",
         "lines": [{"account": "Rent", "amount": "30"}],
         "schedules": [{"account": "Checking", "nextDate": "2026-01-20", "interval": 2, "multiplier": 1,
                        "unlimited": True, "posts": 0, "reminder": False}]},
        # Due exactly at the exclusive end of last month's period.
        {"op": "doc.addTemplate", "path": doc, "title": "On the end", "amount": "-5",
         "lines": [{"account": "Rent", "amount": "5"}],
         "schedules": [{"account": "Checking", "nextDate": "2026-03-01", "interval": 2, "multiplier": 1,
                        "unlimited": True, "posts": 0, "reminder": False}]},
        {"op": "doc.addReport", "path": doc, "name": "Budget", "type": 7, "currency": "USD", "option": 4,
         "today": "2026-03-15", "set": {"includeScheduledTransactions": True}},
        {"op": "doc.addReport", "path": doc, "name": "Spending", "type": 1, "currency": "USD", "option": 12,
         "today": "2026-03-15", "destinations": ["Food:Fruit"]},
    ])
    failed = [a for a in answers if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: {failed}")
    return answers[-2]["result"]["uniqueID"], answers[-1]["result"]["uniqueID"]


def check_view(check, doc, budget):
    view, again = ask(PROBE, [
        {"op": "report.view", "path": doc, "report": budget, "now": "2026-03-15", "saves": 10, "prefChanges": 1},
        {"op": "report.view", "path": doc, "report": budget, "now": "2026-03-15"},
    ])
    check("report.view answers", view.get("ok"))
    result = view.get("result", {})
    check("ten saves and a preference change reload once", result.get("reloads") == 1)
    check("nothing queued, nothing reloaded", again.get("result", {}).get("reloads") == 0)
    posted = [(p["date"], p["title"], p["amount"]) for p in result.get("posted", [])]
    check("each occurrence up to the end inclusive, once", posted == [
        ("2026-01-20", "Gym", "-30"), ("2026-02-20", "Gym", "-30"), ("2026-03-01", "On the end", "-5")])
    check("the document holds none of the postings", result.get("documentTransactions") == 0)
    check("a budget summary has no pages and no navigation",
          result.get("pages") == 0 and result.get("navigation") == [False, False])
    check("the end is the exclusive end of last month", str(result.get("endDate", "")).startswith("2026-03-01T00:00:00"))


def check_assistant(check, doc):
    forecast, taxes, unknown = ask(PROBE, [
        {"op": "report.assistant", "path": doc, "today": "2026-03-15", "end": "done", "steps": [
            {"type": 15}, {"uncheck": ["Savings"]}, {}, {"name": None, "currency": "EUR"}]},
        {"op": "report.assistant", "path": doc, "today": "2026-03-15", "steps": [
            {"type": 1}, {"uncheck": ["Savings"]}, {"back": 1}, {"back": 1}, {"type": 1}, {},
            {"filter": 1, "check": ["Food"]},
            {"dateOption": 13, "count": 2, "forward": True, "intervalType": 2},
            {"name": "Mine"}]},
        {"op": "report.assistant", "path": doc, "steps": [{"type": 3}, {"uncheck": ["Nowhere"]}]},
    ])
    check("the forecast is made", forecast.get("ok"))
    result = forecast.get("result", {})
    report = result.get("report") or {}
    check("a forecast skips the categories", result.get("visited") == ["type", "sources", "dateRange", "name", "finished"])
    check("its date step shows option 15", result.get("dateOptionShown") == 15)
    check("with schedules, unnamed, in the chosen currency the book lacked",
          report.get("attributes", {}).get("includeScheduledTransactions") is True
          and report.get("name") == "Untitled" and report.get("currency") == "EUR")
    check("it covers the account left checked", report.get("sourceAccounts") == ["Checking"])
    check("no category step: filter 3", report.get("attributes", {}).get("categoryFilterOption") == 3)

    check("the income and expense report is made", taxes.get("ok"))
    result = taxes.get("result", {})
    report = result.get("report") or {}
    check("back to the type and forward again",
          result.get("visited") == ["type", "sources", "categories", "sources", "type", "sources", "categories",
                                    "dateRange", "name", "finished"])
    check("back again: every account unchecked stores none, so all are covered",
          report.get("sourceAccounts") == ["Checking", "Savings"])
    attributes = report.get("attributes", {})
    check("a forward custom range of 2 is -2 rounded to 2",
          attributes.get("dateIntervalCount") == -2 and attributes.get("dateRoundDirection") == 2)
    destinations = report.get("destinationAccounts", [])
    check("Food is excluded with its sub-category", "Food" not in destinations and "Food:Fruit" not in destinations
          and "Rent" in destinations and attributes.get("categoryFilterOption") == 1)
    check("an unknown account is refused", not unknown.get("ok"))

    listed, = ask(PROBE, [{"op": "doc.reports", "path": doc}])
    names = [r["name"] for r in listed.get("result", {}).get("reports", [])]
    check("made reports are in the document", "Untitled" in names and "Mine" in names)


def check_editor(check, doc, spending):
    opened, saved, cancelled = ask(PROBE, [
        {"op": "report.edit", "path": doc, "report": spending, "end": "cancel"},
        {"op": "report.edit", "path": doc, "report": spending, "today": "2026-03-15", "end": "save",
         "steps": [{"uncheck": ["Food:Fruit", "Checking"]}, {"dateOption": 13, "count": 3, "forward": True},
                   {"name": "Renamed"}]},
        {"op": "report.edit", "path": doc, "report": spending, "end": "cancel", "steps": [{"name": "Dropped"}]},
    ])
    check("report.edit answers", opened.get("ok") and saved.get("ok") and cancelled.get("ok"))
    at_open = opened.get("result", {}).get("atOpen", {})
    food = next((c for c in at_open.get("categories", []) if c["account"] == "Food"), {})
    check("a parent with a checked child is mixed", food.get("selected") == -1)
    fruit = next((c for c in food.get("children", []) if c["account"] == "Food:Fruit"), {})
    check("its checked child is enabled, since the parent is not checked",
          fruit.get("selected") == 1 and fruit.get("enabled") is True)
    check("a report of every account opens with every account checked",
          at_open.get("sources") and all(s["selected"] == 1 for s in at_open.get("sources", [])))
    templates = opened.get("result", {}).get("templates", {})
    check("no groups: no Group row", templates.get("account") == ["Debit", "Currency", "Account Type"])
    check("a sub-category: a Parent Category row",
          templates.get("category") == ["Parent Category", "Category/Account", "Taxable", "Debit"])
    report = saved.get("result", {}).get("report", {})
    check("save writes the name, the account left checked and the range",
          report.get("name") == "Renamed" and report.get("sourceAccounts") == ["Savings"]
          and report.get("attributes", {}).get("dateIntervalCount") == -3)
    check("unchecking the last child leaves nothing stored", "Food:Fruit" in report.get("destinationAccounts", []))
    check("cancel changes nothing", cancelled.get("result", {}).get("report", {}).get("name") == "Renamed")


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Books.mirvodoc")
        budget, spending = build(doc)
        check_view(check, doc, budget)
        check_assistant(check, doc)
        check_editor(check, doc, spending)
    return check.report("report view, editor and assistant ops")


if __name__ == "__main__":
    sys.exit(main())
