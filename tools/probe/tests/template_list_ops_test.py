#!/usr/bin/env python3
"""The template list and its editor through the probe, on a real document:
display values, filter, search, sort, stored settings, edits and completion.
Run as: template_list_ops_test.py <probe>."""
import base64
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
        os.environ["MIRVO_CALENDAR_STORE"] = folder + "/calendars"
        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "A", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "B", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Auto", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Auto:Fuel", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Auto:Insurance", "debit": True},
            {"op": "doc.addTemplate", "path": doc, "title": "Grocer", "note": "weekly fun"},
            {"op": "doc.addTemplate", "path": doc, "title": "Split", "amount": "0",
             "lines": [{"account": "A", "amount": "-10"}, {"account": "B", "amount": "-30"},
                       {"account": "Checking", "amount": "40"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Rent", "amount": "-900",
             "lines": [{"account": "Auto:Fuel", "amount": "900"}],
             "schedules": [{"account": "Checking", "nextDate": "2025-03-01"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Salary", "amount": "2000",
             "schedules": [{"account": "Checking", "nextDate": "2025-02-25"}]},
            {"op": "doc.addTemplate", "path": doc, "title": "Budget", "amount": "-100", "lines": [
                {"account": "Food", "amount": "70"}, {"account": "A", "amount": "30"}]},
        ])
        check("setup", all(a.get("ok") for a in setup))
        ids = {name: result(a).get("uniqueID") for name, a in zip(["Grocer", "Split", "Rent", "Salary", "Budget"], setup[8:])}

        # -- display values
        debit, two_lines, trimmed, unknown, plain, deposit = run(probe, [
            {"op": "template.display", "path": doc, "template": ids["Grocer"], "set": {"key": "debitAmount", "value": "25"}},
            {"op": "template.display", "path": doc, "template": ids["Split"]},
            {"op": "template.display", "path": doc, "template": "Grocer",
             "set": {"key": "fullyQualifiedCategoryDisplayName", "value": " Food "}},
            {"op": "template.display", "path": doc, "template": "Grocer",
             "set": {"key": "fullyQualifiedCategoryDisplayName", "value": "Nowhere"}},
            {"op": "template.display", "path": doc, "template": "Grocer", "set": {"key": "debitAmount", "value": "12.50"},
             "formatter": False},
            {"op": "template.display", "path": doc, "template": "Salary"},
        ])
        check("debit 25 stores -25", (result(debit).get("amount"), result(debit).get("debitAmount"),
                                      result(debit).get("creditAmount")) == ("-25", "25", None))
        check("two lines show splits…", result(two_lines).get("fullyQualifiedCategoryDisplayName") == "splits\u2026")
        check("splits are not editable in place", result(two_lines).get("canEditFullyQualifiedCategoryDisplayName") is False)
        check("the biggest outflow's image", result(two_lines).get("displayImageAccount") == "B")
        check("a trimmed category is stored", result(trimmed).get("fullyQualifiedCategoryDisplayName") == "Food")
        check("an unknown category is refused with 1000",
              not unknown.get("ok") and unknown.get("error", {}).get("code") == 1000
              and unknown.get("error", {}).get("domain") == "QVT Internal Error Domain")
        cell = result(plain).get("cell", {})
        check("without a formatter the withdrawal is the plain decimal", (cell.get("withdrawal"), cell.get("deposit")) == ("12.5", ""))
        check("no schedule: empty date and account", (cell.get("date"), cell.get("account")) == ("", ""))
        check("the cell's payee, memo and category", (cell.get("payee"), cell.get("memo"), cell.get("category"))
              == ("Grocer", "weekly fun", "Food"))
        deposit_cell = result(deposit).get("cell", {})
        check("a deposit shows in the deposit column only",
              deposit_cell.get("withdrawal") == "" and "2" in deposit_cell.get("deposit", "")
              and deposit_cell.get("date") != "" and deposit_cell.get("account") == "\u2022Checking")

        # -- the list
        default, by_date, again, by_title, refused, filtered, all_styles, searched, seeded = run(probe, [
            {"op": "template.list", "path": doc, "viewStyle": 0},
            {"op": "template.list", "path": doc, "viewStyle": 0, "clicks": [2]},
            {"op": "template.list", "path": doc, "viewStyle": 0, "clicks": [2]},
            {"op": "template.list", "path": doc, "viewStyle": 0, "clicks": [3]},
            {"op": "template.list", "path": doc, "viewStyle": 0, "clicks": [1, 6]},
            {"op": "template.list", "path": doc, "viewStyle": 1},
            {"op": "template.list", "path": doc, "viewStyle": 1, "filter": False, "sortBy": [1, True]},
            {"op": "template.list", "path": doc, "viewStyle": 0, "search": "FU"},
            {"op": "template.list", "path": doc, "viewStyle": 0, "settings": {"payeeSortOrder": 1}},
        ])
        by = lambda *names: [ids[n] for n in names]
        check("default settings", result(default).get("settings") == {
            "scheduleSortOrder": 0, "scheduleSortAscending": True, "payeeSortOrder": 1, "payeeSortAscending": True,
            "importRuleSortOrder": 1, "importRuleSortAscending": True})
        check("payees by title", result(default).get("rows") == by("Budget", "Grocer", "Rent", "Salary", "Split")
              and result(default).get("sortField") == 3)
        check("Date sorts by next date ascending",
              (result(by_date).get("sortOrder"), result(by_date).get("ascending"), result(by_date).get("sortField"))
              == (0, True, 2) and result(by_date).get("rows")[-2:] == by("Salary", "Rent"))
        check("Date again sorts descending", (result(again).get("sortOrder"), result(again).get("ascending")) == (0, False)
              and result(again).get("rows")[:2] == by("Rent", "Salary"))
        check("Payee sorts by title ascending", (result(by_title).get("sortOrder"), result(by_title).get("ascending"))
              == (1, True))
        check("fields 1 and 6 are refused", (result(refused).get("sortOrder"), result(refused).get("ascending"))
              == (1, True) and result(refused).get("rows") == result(by_title).get("rows"))
        check("scheduled transactions only, by next date", result(filtered).get("rows") == by("Salary", "Rent"))
        check("the filter off lists all", len(result(all_styles).get("rows", [])) == 5)
        check("the schedules' sort is stored apart",
              result(all_styles).get("settings", {}).get("scheduleSortOrder") == 1
              and result(all_styles).get("settings", {}).get("payeeSortOrder") == 1)
        check("the search finds the note and line accounts", result(searched).get("rows") == by("Grocer", "Rent"))
        check("a seeded archive's missing entries read as 0", result(seeded).get("settings") == {
            "scheduleSortOrder": 0, "scheduleSortAscending": False, "payeeSortOrder": 1, "payeeSortAscending": False,
            "importRuleSortOrder": 0, "importRuleSortAscending": False})
        check("descending payees", result(seeded).get("ascending") is False
              and result(seeded).get("rows") == by("Split", "Salary", "Rent", "Grocer", "Budget"))
        check("the archive is answered", base64.b64decode(result(seeded).get("settingsArchive", "")).startswith(b"bplist"))

        # -- the editor
        balanced, unchanged, reverted, memo_only = run(probe, [
            {"op": "template.edit", "path": doc, "template": "Grocer", "steps": [
                {"set": "amount", "value": "0"}, {"lineAmount": [0, "25"]},
                {"addLine": {"account": "A", "amount": "15"}}], "end": "save"},
            {"op": "template.edit", "path": doc, "template": "Budget", "steps": [], "end": "save"},
            {"op": "template.edit", "path": doc, "template": "Rent", "steps": [
                {"lineMemo": [0, "typed"]}, {"set": "amount", "value": "-5"}], "end": "revert"},
            {"op": "template.edit", "path": doc, "template": "Rent", "steps": [
                {"lineMemo": [0, "kept"]}, {"lineMemo": [4, "no such line"]}, {"set": "colour", "value": "red"}]},
        ])
        stored = result(balanced).get("template", {})
        check("0 with lines 25, 15 commits -40", stored.get("amount") == "-40"
              and [l["amount"] for l in stored.get("lines", [])] == ["25", "15"])
        check("-100 with 70, 30 is unchanged", result(unchanged).get("template", {}).get("amount") == "-100"
              and len(result(unchanged).get("template", {}).get("lines", [])) == 2)
        rent = result(reverted).get("template", {})
        check("revert keeps the document's template", rent.get("amount") == "-900"
              and rent.get("lines", [{}])[0].get("memo") is None)
        check("a malformed step is refused whole", not memo_only.get("ok"))

        refusals, = run(probe, [
            {"op": "template.edit", "path": doc, "template": "Rent", "steps": [
                {"lineMemo": [3, "x"]}, {"set": "category", "value": "Nowhere"}, {"set": "note", "value": "ok"}]},
        ])
        check("refused steps are listed", [(r["step"], r["code"]) for r in result(refusals).get("refused", [])]
              == [(0, 1001), (1, 1000)] and result(refusals).get("template", {}).get("note") == "ok")

        completions = run(probe, [
            {"op": "template.complete", "path": doc, "text": "Au"},
            {"op": "template.complete", "path": doc, "text": "Auto:"},
        ])
        check("Au", completions[0].get("result") == ["Auto", "Auto:Fuel", "Auto:Insurance"])
        check("Auto:", completions[1].get("result") == ["Auto:", "Auto:Fuel", "Auto:Insurance"])

    return check.report("template list ops")


if __name__ == "__main__":
    sys.exit(main())
