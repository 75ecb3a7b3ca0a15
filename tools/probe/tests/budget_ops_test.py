#!/usr/bin/env python3
"""Envelope budgets through the probe: creating a budget (a refused value
saves nothing), an envelope's periods and amounts, a period's figures on a
set clock, the fill, and what deleting envelopes and categories leaves of
the cash moves.
Run as: budget_ops_test.py <probe>."""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

from probe_client import Checks, ask


def spend(doc, date, category, amount):
    return {"op": "doc.addTransaction", "path": doc, "date": date, "currency": "USD",
            "lines": [{"account": "Checking", "amount": f"-{amount}"}, {"account": category, "amount": amount}]}


def receive(doc, date, category, amount):
    return {"op": "doc.addTransaction", "path": doc, "date": date, "currency": "USD",
            "lines": [{"account": "Checking", "amount": amount}, {"account": category, "amount": f"-{amount}"}]}


def item(account, payment, **values):
    base = {"account": account, "expense": True, "paymentAmount": payment, "itemPeriod": 2, "itemFrequency": 1,
            "paymentIntervalDue": 0, "accumulatesBalance": False, "openingBalance": "0"}
    base.update(values)
    return base


def make_books(probe, doc):
    answers = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        {"op": "doc.addCategory", "path": doc, "fullName": "E1", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "E2", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "E3", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Salary", "debit": False},
        spend(doc, "2025-01-10", "E1", "50"),
        receive(doc, "2025-01-11", "Salary", "500"),
        spend(doc, "2025-01-17", "E2", "20"),
        spend(doc, "2025-01-09", "E2", "7"),
        spend(doc, "2024-03-01", "E3", "1200"),
        spend(doc, "2025-03-01", "E3", "999"),
    ])
    failed = [a for a in answers if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: {failed}")


def check_create(probe, check, doc):
    refused, lookup, made = ask(probe, [
        {"op": "budget.create", "path": doc, "name": "Bad", "currency": "USD", "period": 2, "startDate": "2025-01-01",
         "sourceAccounts": None, "items": [item("E1", "10", itemFrequency=5)], "cashFlows": []},
        {"op": "budget.period", "path": doc, "budget": "Bad", "now": "2025-01-15T12:00:00"},
        {"op": "budget.create", "path": doc, "name": "Blank", "currency": "USD", "period": 2,
         "startDate": "2025-01-01", "items": []},
    ])
    check("create: a refused frequency is the model's error",
          not refused["ok"] and refused["error"]["domain"] == "kQVTBudgetModelErrorsDomain"
          and refused["error"]["code"] == 3)
    check("create: nothing of a refused budget is saved", not lookup["ok"])
    check("create: a budget without envelopes", made["ok"] and made["result"]["items"] == [])
    empty_name, = ask(probe, [{"op": "budget.create", "path": doc, "name": "  ", "currency": "USD", "period": 2,
                               "startDate": "2025-01-01", "items": []}])
    check("create: an empty name is code 1", not empty_name["ok"] and empty_name["error"]["code"] == 1)


def check_item(probe, check):
    invalid, quarterly, repaired, clamped, odd = ask(probe, [
        {"op": "budget.item", "period": 2, "itemPeriod": 2, "itemFrequency": 1, "paymentAmount": "10",
         "validate": {"itemFrequency": 5}},
        {"op": "budget.item", "period": 3, "itemPeriod": 4, "itemFrequency": 1, "paymentAmount": "400",
         "paymentIntervalDue": 3},
        {"op": "budget.item", "period": 2, "itemPeriod": 2, "itemFrequency": 3, "paymentAmount": "10",
         "set": [{"itemPeriod": 3}], "validate": {"itemPeriod": 1}},
        {"op": "budget.item", "period": 2, "itemPeriod": 3, "itemFrequency": 1, "paymentAmount": "30",
         "paymentIntervalDue": 5},
        {"op": "budget.item", "period": 7, "itemPeriod": 2, "itemFrequency": 1, "paymentAmount": "30"},
    ])
    v = invalid["result"]["validation"]
    check("item: frequency 5 of a month is refused with the choices",
          v["code"] == 3 and v["recoverySuggestion"] == "Please choose one of the following: 1,2,3,4,6,or 12."
          and v["failureReason"] == "When 12 is divided by the frequency (5), the result must be a whole number.")
    amounts = quarterly["result"]["periodAmounts"]
    check("item: a yearly 400 due in the fourth quarter",
          [a["required"] for a in amounts] == ["100", "200", "300", "400"]
          and [a["payment"] for a in amounts] == ["0", "0", "0", "400"]
          and [a["balance"] for a in amounts] == ["100", "200", "300", "0"]
          and amounts[0]["periodDescription"] == "Quarter 1")
    r = repaired["result"]
    check("item: a quarter repairs frequency 3 to 1", r["itemFrequency"] == 1 and r["validFrequencies"] == [1, 2, 4])
    check("item: two-week item periods are refused",
          r["validation"]["failureReason"] == "Budget item period 1 is not supported at this time.")
    check("item: a due interval past the cycle reads its last period",
          clamped["result"]["budgetPeriodIntervalSpan"] == 3 and clamped["result"]["paymentIntervalDue"] == 2)
    check("item: a period counting 0 a year has no amounts", odd["ok"] and odd["result"]["periodAmounts"] == [])


def check_setup(probe, check, doc):
    answer, refused = ask(probe, [
        {"op": "budget.setup", "path": doc, "name": "Plan", "currency": "USD", "period": 2, "now": "2025-03-15T12:00:00",
         "steps": [{"untick": "Savings"}, "removeBudgetAccounts",
                   {"set": {"list": "income", "account": "Salary", "amount": "10.00", "period": 0}},
                   "refreshExpenseFromIncome",
                   {"set": {"list": "income", "account": "Salary", "period": -1}}, "refreshExpenseFromIncome"]},
        {"op": "budget.setup", "path": doc, "name": " ", "currency": "USD", "period": 2, "now": "2025-03-15T12:00:00",
         "steps": []},
    ])
    states = answer["result"]["states"]
    check("setup: a state at the start and after each step", len(states) == 7 and answer["result"]["error"] is None)
    first = states[0]
    e3 = [r for r in first["expense"] if r["account"] == "E3"]
    check("setup: a year's spending before the start gives the estimate",
          first["budgetAccounts"] == ["Checking", "Savings"] and e3 and e3[0]["amount"] == "100"
          and e3[0]["period"] == 2)
    check("setup: an unticked source account gets rows on both sides",
          "Savings" in [r["account"] for r in states[2]["income"]]
          and "Savings" in [r["account"] for r in states[2]["expense"]])
    salary = [r for r in states[3]["income"] if r["account"] == "Salary"][0]
    check("setup: ten a week is 43.33 a month", salary["amountInBugetPeriod"] == "43.33"
          and states[3]["totalIncome"] == "43.33")
    check("setup: budgeted income leaves the expense list and comes back",
          "Salary" not in [r["account"] for r in states[4]["expense"]]
          and "Salary" in [r["account"] for r in states[6]["expense"]] and states[6]["totalIncome"] == "0")
    check("setup: an empty name is the model's error",
          refused["ok"] and refused["result"]["states"] == [] and refused["result"]["error"]["code"] == 1)


def check_period_and_fill(probe, check, doc):
    made, = ask(probe, [{
        "op": "budget.create", "path": doc, "name": "Home", "currency": "USD", "period": 2, "startDate": "2025-01-01",
        "sourceAccounts": ["Checking"],
        "items": [item("E1", "100"), item("E2", "300", openingBalance="-20"),
                  item("E3", "400", openingBalance="-100", accumulatesBalance=True),
                  item("Salary", "600", expense=False)],
        "cashFlows": []}])
    check("period: budget made", made["ok"])
    e1, e2, e3, salary = made["result"]["items"]
    january, december = ask(probe, [
        {"op": "budget.period", "path": doc, "budget": "Home", "now": "2025-01-20T12:00:00", "visiblePeriodIndex": 0},
        {"op": "budget.period", "path": doc, "budget": made["result"]["uniqueID"], "now": "2025-01-20T12:00:00",
         "visiblePeriodIndex": -1, "noCurrency": True},
    ])
    j = january["result"]
    check("period: January of a monthly budget",
          j["periodIndex"] == 0 and j["periodStartDate"] == "2025-01-01T00:00:00"
          and j["periodEndDate"] == "2025-02-01T00:00:00" and j["daysUntilEndOfPeriod"] == 12
          and j["daysUntilEndOfPeriodSummaryString"] == "12 days remaining.")
    f = j["figures"]
    check("period: spent, received and budgeted",
          f["spentCash"] == "77" and f["incomeCash"] == "500" and f["totalBudgetedExpenseAmount"] == "800"
          and f["totalBudgetedIncome"] == "600" and f["totalIncomeAvailable"] == "100")
    envelopes = {e["uniqueID"]: e for e in j["expense"] + j["income"]}
    check("period: an envelope's figures",
          envelopes[e1]["amountSpent"] == "50" and envelopes[e1]["amountRemaining"] == "50"
          and envelopes[e2]["endingCashFlowBalance"] == "-7" and envelopes[e2]["cashFlowColor"] == "red"
          and envelopes[e3]["contianerImagePath"] == "budget_envelope_money1"
          and envelopes[salary]["amountReceived"] == "500"
          and envelopes[e1]["budgetItemDescription"] == "This is paid throughout the month.")
    d = december["result"]
    check("period: the December before, without a currency",
          d["periodIndex"] == -1 and d["periodStartDate"] == "2024-12-01T00:00:00"
          and d["figures"]["totalRemainingExpenseAmount"] is None
          and d["figures"]["totalActualExpenseAmountAsString"] == ""
          and d["daysUntilEndOfPeriodSummaryString"] == "Today is the last day of your budget period.")

    fill, again = ask(probe, [
        {"op": "budget.fill", "path": doc, "budget": "Home", "startDate": "2025-01-01T00:00:01",
         "endDate": "2025-02-01"},
        {"op": "budget.period", "path": doc, "budget": "Home", "now": "2025-01-20T12:00:00"},
    ])
    t = fill["result"]["transaction"]
    flows = {f["item"]: f["amount"] for f in t["flows"]}
    check("fill: the income goes where it is needed",
          flows == {e1: "-100", e2: "-280", e3: "-120", salary: "500"} and t["remainingBalance"] == "0"
          and t["date"] == "2025-01-31T23:59:59")
    check("fill: the move is kept", len(again["result"]["transactions"]) == 1)

    report, = ask(probe, [{"op": "budget.report", "path": doc, "budget": "Home", "now": "2025-01-31T09:00:00",
                           "drill": [{"table": "expenses", "row": 1}, {"table": "income", "row": 0}]}])
    r = report["result"]
    texts = r["texts"]
    check("report: the texts", texts["report_title"] == "Budget"
          and texts["report_subtitle"].startswith("Summary Between ")
          and texts["report_description"].endswith("There is 1 day left in the budget period.")
          and "You were under budget by" in texts["expenses_description"]
          and "You missed your budgeted income by" in texts["income_description"])
    expenses = r["tables"]["expenses"]
    check("report: the expense table",
          expenses["title"] == "Expenses" and expenses["headers"] == ["Category", "Budgeted", "Spent", "Remaining"]
          and expenses["widths"] == [0.25] * 4 and expenses["alignment"] == ["left", "right", "right", "right"]
          and [row[0] for row in expenses["rows"]] == ["E1", "E2", "E3"]
          and expenses["backgrounds"][0] == ["white", "white", "white", "gain"]
          and expenses["backgrounds"][1][:3] == ["stripe"] * 3)
    check("report: the income table", r["tables"]["income"]["headers"][2] == "Received"
          and r["tables"]["income"]["backgrounds"][0][3] == "loss")
    e2_drill, salary_drill = r["drills"]
    check("report: a row drills into its transactions",
          e2_drill["layout"] == "transactions_layout" and e2_drill["title"] == "E2"
          and [line["amount"] for line in e2_drill["lineItems"]] == ["7", "20"]
          and salary_drill["title"] == "Salary" and len(salary_drill["lineItems"]) == 1)

    deleted, after = ask(probe, [
        {"op": "doc.deleteAccount", "path": doc, "account": "Salary"},
        {"op": "budget.period", "path": doc, "budget": "Home", "now": "2025-01-20T12:00:00"},
    ])
    check("delete: a category goes", deleted["ok"])
    check("delete: no move is left giving cash from nothing",
          all(m["remainingBalance"] == "0" for m in after["result"]["transactions"])
          and after["result"]["transactions"] == [])
    check("delete: its envelope went", salary not in {e["uniqueID"] for e in after["result"]["income"]})


def check_weekly_and_delete_items(probe, check, doc):
    made, = ask(probe, [{
        "op": "budget.create", "path": doc, "name": "Weekly", "currency": "USD", "period": 0,
        "startDate": "2025-01-01", "items": [item("E2", "50", itemPeriod=0), item("E1", "10", itemPeriod=0)],
        "cashFlows": [{"date": "2025-01-12", "flows": [[0, "-5"], [1, "5"]]}, {"date": "2025-01-13", "flows": [[1, "-2"]]}]}])
    e2, e1 = made["result"]["items"]
    week, = ask(probe, [{"op": "budget.period", "path": doc, "budget": "Weekly", "now": "2025-01-17T12:00:00"}])
    w = week["result"]
    spent = {e["uniqueID"]: e["amountSpent"] for e in w["expense"]}
    check("weekly: Friday 17 January counts in 12-18 January, Thursday 9 January not",
          w["periodStartDate"] == "2025-01-12T00:00:00" and w["periodEndDate"] == "2025-01-19T00:00:00"
          and spent[e2] == "20")
    check("weekly: the due choice names the week",
          all(" week " in d["title"] for e in w["expense"] for d in e["dueItems"]))
    removed, = ask(probe, [{"op": "budget.deleteItems", "path": doc, "budget": "Weekly", "items": [e2]}])
    moves = removed["result"]["transactions"]
    check("deleteItems: the moves it was in go whole, the others stay",
          len(moves) == 1 and moves[0]["flows"] == [{"item": e1, "account": "E1", "amount": "-2"}])


def check_against_hledger(probe, check, folder):
    """The same postings and monthly goals through hledger's budget report:
    its figure for an account includes every subaccount, so it is compared
    with the sum of the envelopes of that account's tree."""
    doc = os.path.join(folder, "Peer.mirvodoc")
    postings = [("2025-01-10", "Food", "50"), ("2025-01-11", "Food:Bakery", "10"), ("2025-01-12", "Food:Dining", "5"),
                ("2025-01-13", "Salary", "-500"), ("2025-02-13", "Food", "9"), ("2024-12-31", "Food", "4")]
    goals = {"Food": "100", "Food:Dining": "30", "Salary": "600"}
    requests = [{"op": "doc.create", "path": doc, "password": None},
                {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"}]
    for name, debit in (("Food", True), ("Food:Bakery", True), ("Food:Dining", True), ("Salary", False)):
        requests.append({"op": "doc.addCategory", "path": doc, "fullName": name, "debit": debit})
    for date, category, amount in postings:
        requests.append({"op": "doc.addTransaction", "path": doc, "date": date, "currency": "USD",
                         "lines": [{"account": "Checking", "amount": str(-int(amount))},
                                   {"account": category, "amount": amount}]})
    requests.append({"op": "budget.create", "path": doc, "name": "Peer", "currency": "USD", "period": 2,
                     "startDate": "2025-01-01",
                     "items": [item(name, goal, expense=name != "Salary") for name, goal in goals.items()]})
    requests.append({"op": "budget.period", "path": doc, "budget": "Peer", "now": "2025-01-20T12:00:00"})
    answers = ask(probe, requests)
    check("hledger: the book is made", all(a.get("ok") for a in answers))
    period = answers[-1]["result"]
    envelopes = period["expense"] + period["income"]

    journal = os.path.join(folder, "peer.journal")
    with open(journal, "w") as out:
        out.write("~ monthly from 2025-01-01\n")
        for name, goal in goals.items():
            out.write(f"    {name}  {goal if name != 'Salary' else '-' + goal}\n")
        out.write("    Goals\n\n")
        for date, category, amount in postings:
            out.write(f"{date} t\n    Checking  {-int(amount)}\n    {category}  {amount}\n\n")
    hledger = shutil.which("hledger")
    check("hledger: installed (scripts/install-deps.sh)", hledger is not None)
    if not hledger:
        return
    done = subprocess.run([hledger, "-f", journal, "balance", "--budget", "-M", "-b", "2025-01-01", "-e", "2025-02-01",
                           "-O", "csv"], stdout=subprocess.PIPE, check=True, timeout=120)
    rows = {row[0]: row[1:] for row in csv.reader(io.StringIO(done.stdout.decode()))}
    for name in goals:
        tree = [e for e in envelopes if e["account"] == name or e["account"].startswith(name + ":")]
        spent = sum(int(e["amountSpent"]) for e in tree)
        budgeted = sum(int(e["amountBudgeted"]) * (1 if e["isExpense"] else -1) for e in tree)
        check(f"hledger: {name} spent as hledger counts it", str(spent) == rows[name][0])
        check(f"hledger: {name} budgeted as hledger counts it", str(budgeted) == rows[name][1])


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Budgets.mirvodoc")
        make_books(probe, doc)
        check_create(probe, check, doc)
        check_item(probe, check)
        check_setup(probe, check, doc)
        check_period_and_fill(probe, check, doc)
        check_weekly_and_delete_items(probe, check, doc)
        check_against_hledger(probe, check, folder)
    return check.report("budget ops")


if __name__ == "__main__":
    sys.exit(main())
