#!/usr/bin/env python3
"""Report definitions through the probe: periods and their options, type
names, and the reports of a document with their accounts, categories and
debts.
Run as: report_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"

# today, option, start, end (days; midnight UTC)
PERIODS = [
    ("2012-05-16", 4, "2012-04-01", "2012-05-01"),
    ("2012-05-16", 14, "2012-05-20", "2012-05-27"),
    ("2012-05-16", 0, "2012-05-10", "2012-05-17"),
    ("2012-05-16", 12, "2012-01-01", "2013-01-01"),
    ("2012-05-16", 16, "2012-07-01", "2012-10-01"),
    ("2012-03-30", 3, "2012-03-02", "2012-03-31"),
    ("2012-03-31", 7, "2012-01-01", "2012-04-01"),
]


def midnight(day, offset="+00:00"):
    return f"{day}T00:00:00{offset}"


def check_periods(check):
    requests = [{"op": "report.period", "today": today, "option": option} for today, option, _, _ in PERIODS]
    # A week counted back from its anchor begins on the Sunday before.
    requests.append({"op": "report.period", "today": "2012-05-16", "attributes": {
        "dateIntervalType": 0, "dateIntervalCount": 1, "dateRoundDirection": 1, "durationIntervalType": 0,
        "durationIntervalCount": 1, "durationOccursBeforeDate": True}})
    # Custom keeps the rule as it was; the others read back as themselves.
    asked_options = [o for o in range(18) if o != 13]
    requests += [{"op": "report.period", "today": "2012-05-16", "option": option} for option in asked_options]
    requests.append({"op": "report.period", "today": "2012-05-16", "option": 6, "timeZone": "Europe/Berlin"})
    requests.append({"op": "report.period", "today": "2012-05-16", "option": 12,
                     "attributes": {"date": "2009-07-04"}})
    requests.append({"op": "report.period", "today": "2012-05-16", "timeZone": "Mars/Olympus"})
    requests.append({"op": "report.types", "types": [0, 3, 16, 8]})
    answers = ask(PROBE, requests)
    for (today, option, start, end), answer in zip(PERIODS, answers):
        got = answer.get("result", {})
        check(f"option {option} on {today}: {got}", (got.get("start"), got.get("end")) == (midnight(start), midnight(end)))
    week = answers[len(PERIODS)].get("result", {})
    check(f"the week before the anchor: {week}",
          (week.get("start"), week.get("end")) == (midnight("2012-05-06"), midnight("2012-05-13")))
    options = answers[len(PERIODS) + 1:len(PERIODS) + 18]
    check("every option reads back", [a.get("result", {}).get("semanticDateOption") for a in options] == asked_options)
    last_month = options[4].get("result", {}).get("attributes", {})
    check(f"last month's attributes: {last_month}", last_month == {
        "date": None, "dateIntervalType": 2, "dateIntervalCount": 2, "dateRoundDirection": 1,
        "durationIntervalType": 2, "durationIntervalCount": 1, "durationOccursBeforeDate": False})
    berlin, fixed, bad_zone, types = answers[len(PERIODS) + 18:]
    check(f"a zone's own midnight: {berlin}", berlin.get("result", {}).get("start") == "2012-05-01T00:00:00+02:00")
    check(f"a fixed date is custom: {fixed}", fixed.get("result", {}).get("semanticDateOption") == 13
          and fixed.get("result", {}).get("end") == midnight("2009-07-05"))
    check("an unknown zone is refused", not bad_zone.get("ok"))
    check(f"type names: {types}", types.get("result", {}).get("names")
          == ["Income & Expense", "Net Worth", "Income & Expense", "Debt/Liability"])


def check_documents(check, folder):
    doc = os.path.join(folder, "Reports.mirvodoc")
    built = ask(PROBE, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Loan", "type": 10, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Attic", "type": 0, "currency": "USD", "hidden": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Travel", "debit": True},
        {"op": "doc.addTransaction", "path": doc, "date": "2012-04-10", "title": "Overdrawn", "currency": "USD",
         "lines": [{"account": "Checking", "amount": "-10"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2012-04-10", "title": "Saved", "currency": "USD",
         "lines": [{"account": "Savings", "amount": "5"}]},
    ])
    check(f"the document: {[a for a in built if not a.get('ok')]}", all(a.get("ok") for a in built))

    def add(name, **fields):
        return {"op": "doc.addReport", "path": doc, "name": name, "type": 1, "currency": "USD", "option": 4,
                "today": "2012-05-16", **fields}

    added = ask(PROBE, [
        add("Every Category"),
        add("Only Stored", set={"categoryFilterOption": 0}),
        add("No Criteria", set={"categoryFilterOption": 2}),
        add("Food Tree", destinations=["Food", "Food:Dining"], set={"categoryFilterOption": 0}),
        add("Debts", type=8, sourceAccounts=["Checking", "Savings", "Loan"]),
        add("By Criteria", categoryPredicate="name BEGINSWITH 'T'", set={"categoryFilterOption": 2}),
        add("Hidden Only", sourceAccounts=["Attic"]),
        {"op": "doc.addReport", "path": doc, "name": "Broken", "type": 1, "currency": "USD",
         "categoryPredicate": "name ==", "today": "2012-05-16"},
    ])
    check(f"reports made: {[a for a in added[:-1] if not a.get('ok')]}", all(a.get("ok") for a in added[:-1]))
    check("a predicate that does not parse is refused", not added[-1].get("ok"))
    every, stored, criteria, food, debts, by_criteria, hidden = [a.get("result", {}) for a in added[:-1]]
    check(f"every category: {every.get('destinationAccounts')}",
          every.get("destinationAccounts") == ["Checking", "Food", "Food:Dining", "Loan", "Savings", "Travel"])
    check("only the stored ones, none stored", stored.get("destinationAccounts") == [])
    check("criteria without a predicate", criteria.get("destinationAccounts") == [])
    check(f"a category stored beside its parent comes once: {food.get('destinationAccounts')}",
          food.get("destinationAccounts") == ["Food", "Food:Dining"])
    check(f"debts by type and by balance: {debts.get('liabilityAccounts')}",
          debts.get("liabilityAccounts") == ["Checking", "Loan"])
    check(f"criteria: {by_criteria.get('destinationAccounts')}", by_criteria.get("destinationAccounts") == ["Travel"]
          and by_criteria.get("attributes", {}).get("categoriesPredicateData") == 'name BEGINSWITH "T"')
    check(f"a new report: {every}", every.get("attributes", {}).get("calendarID") == "gregorian"
          and every.get("attributes", {}).get("includeUncategorizedLineItems") is True
          and every.get("attributes", {}).get("categoryFilterOption") == 1
          and every.get("currency") == "USD" and every.get("maxColumns") == str(2 ** 64 - 1))
    check(f"last month: {every}", (every.get("start"), every.get("end"))
          == (midnight("2012-04-01"), midnight("2012-05-01")))

    asked = ask(PROBE, [
        {"op": "doc.report", "path": doc, "report": every.get("uniqueID"), "today": "2012-05-16",
         "set": {"option": 12}},
        {"op": "doc.report", "path": doc, "report": every.get("uniqueID"), "today": "2013-02-02"},
        {"op": "doc.report", "path": doc, "report": hidden.get("uniqueID"), "useHiddenAccountsInCalculations": False},
        {"op": "doc.report", "path": doc, "report": hidden.get("uniqueID"), "useHiddenAccountsInCalculations": True},
        {"op": "doc.report", "path": doc, "report": "nothing of the kind"},
        {"op": "doc.reports", "path": doc},
        {"op": "doc.deleteReport", "path": doc, "report": stored.get("uniqueID")},
        {"op": "doc.reports", "path": doc},
    ])
    changed, later, without, with_hidden, unknown, listed, deleted, relisted = asked
    result = changed.get("result", {})
    check(f"before and after a change: {result}", result.get("before", {}).get("semanticDateOption") == 4
          and result.get("semanticDateOption") == 12 and result.get("end") == midnight("2013-01-01"))
    check(f"the change is kept and moves with today: {later}",
          later.get("result", {}).get("start") == midnight("2013-01-01"))
    check(f"hidden accounts left out: {without}", without.get("result", {}).get("sourceAccounts") == [])
    check(f"hidden accounts counted: {with_hidden}", with_hidden.get("result", {}).get("sourceAccounts") == ["Attic"])
    check("an unknown report is refused", not unknown.get("ok"))
    names = [r["name"] for r in listed.get("result", {}).get("reports", [])]
    # The seven made here and the three a new document starts with.
    starters = {"This Year's Expenses", "Last Month to Date Expenses", "My Worth"}
    check(f"by name: {names}", names == sorted(names) and len(names) == 10 and starters <= set(names))
    check("deleted", deleted.get("result") == {"deleted": True})
    check("gone from the list", stored.get("uniqueID") not in
          [r["uniqueID"] for r in relisted.get("result", {}).get("reports", [])])


def main():
    check = Checks()
    check_periods(check)
    with tempfile.TemporaryDirectory() as folder:
        check_documents(check, folder)
    return check.report("report ops")


if __name__ == "__main__":
    sys.exit(main())
