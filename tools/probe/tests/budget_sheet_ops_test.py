#!/usr/bin/env python3
"""The budget view's sheets and editors through the probe: dragging
envelopes onto one another and confirming the move, refused and foreign
drops, filling envelopes from income, the budget and envelope editors, the
new envelope sheet and the new-budget assistant, each on a fresh copy of
one document.
Run as: budget_sheet_ops_test.py <probe>."""
import base64
import os
import plistlib
import shutil
import sys
import tempfile

from probe_client import Checks, ask

NOW = "2025-05-15T12:00:00"


def item(account, payment, held="0", expense=True):
    # An opening balance is negative while the envelope holds money.
    return {"account": account, "expense": expense, "paymentAmount": payment, "itemPeriod": 2, "itemFrequency": 1,
            "paymentIntervalDue": 0, "accumulatesBalance": False, "openingBalance": f"-{held}" if held != "0" else "0"}


def make_books(probe, doc):
    answers = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Fuel", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Rent", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Salary", "debit": False},
        {"op": "doc.addAccount", "path": doc, "name": "Visa", "type": 2, "currency": "USD"},
        # Spent from a wallet, which only the budget drawing on every account counts.
        {"op": "doc.addAccount", "path": doc, "name": "Wallet", "type": 9, "currency": "USD"},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-05-03", "currency": "USD",
         "lines": [{"account": "Wallet", "amount": "-25"}, {"account": "Food", "amount": "25"}]},
        # Expense grid: Food (holds 40), Fuel (holds 10), Rent (needs 50); income: Salary (holds 100).
        {"op": "budget.create", "path": doc, "name": "Move", "currency": "USD", "period": 2, "startDate": "2025-01-01",
         "sourceAccounts": ["Checking"],
         "items": [item("Food", "0", "40"), item("Fuel", "0", "10"), item("Rent", "50"),
                   item("Salary", "0", "100", expense=False)]},
        # Unallocated 100; needs 30, 50, 40.
        {"op": "budget.create", "path": doc, "name": "Fill", "currency": "USD", "period": 2, "startDate": "2025-01-01",
         "sourceAccounts": ["Checking"],
         "items": [item("Food", "30"), item("Fuel", "50"), item("Rent", "40"), item("Salary", "0", "100", expense=False)]},
        # No stored source accounts; Visa is budgeted as an expense.
        {"op": "budget.create", "path": doc, "name": "Edit", "currency": "USD", "period": 2, "startDate": "2025-01-01",
         "items": [item("Food", "200"), item("Visa", "100"), {"account": None, "expense": False, "paymentAmount": "0"}]},
    ])
    failed = [a for a in answers if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: {failed}")
    return answers[-3]["result"]["items"], answers[-2]["result"]["items"], answers[-1]["result"]["items"]


def drag_archive(class_name, ids):
    """A keyed archive of one object of the class holding the ids, as the
    platform's archiver lays it out."""
    objects = ["$null", {"$class": plistlib.UID(2), "sourceIDs": plistlib.UID(3)},
               {"$classname": class_name, "$classes": [class_name, "NSObject"]},
               {"NS.objects": [plistlib.UID(5 + i) for i in range(len(ids))], "$class": plistlib.UID(4)},
               {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}] + list(ids)
    archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": plistlib.UID(1)},
               "$objects": objects}
    return base64.b64encode(plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)).decode()


class Fresh:
    """A new copy of the document for every case that may change it."""

    def __init__(self, folder, original):
        self.folder, self.original, self.count = folder, original, 0

    def __call__(self):
        self.count += 1
        copy = os.path.join(self.folder, f"Copy{self.count}.mirvodoc")
        shutil.copytree(self.original, copy) if os.path.isdir(self.original) else shutil.copy(self.original, copy)
        return copy


def transactions(probe, doc, budget):
    period, = ask(probe, [{"op": "budget.period", "path": doc, "budget": budget, "now": NOW}])
    return period["result"]["transactions"]


def check_move(probe, check, fresh, ids):
    food, fuel, rent, salary = ids

    def move(doc, source, rows, target, row, amount=None, **extra):
        request = {"op": "budget.moveCash", "path": doc, "budget": "Move", "now": NOW,
                   "from": {"grid": source, "rows": rows}, "to": {"grid": target, "row": row}, "amount": amount}
        request.update(extra)
        answer, = ask(probe, [request])
        return answer

    doc = fresh()
    confirmed = move(doc, "expense", [0, 1], "expense", 2, "45")
    result = confirmed.get("result", {})
    check("move: a drag of envelopes holding cash starts", result.get("canDrag") is True)
    check("move: the drop on another envelope copies", result.get("validateDrop") == "copy")
    check("move: 40 and 10 available, 50 required: 50 proposed",
          (result.get("available"), result.get("proposed")) == ("50", "50"))
    check("move: the sheet's texts", (result.get("title"), result.get("sourceDescription"))
          == ("Move Cash To Envelope", "From: Food, Fuel"))
    flows = {f["item"]: f["amount"] for f in (result.get("transaction") or {}).get("flows", [])}
    check("move: 45 into Rent, 40 from Food, 5 from Fuel", flows == {rent: "-45", food: "40", fuel: "5"})
    check("move: the move balances and is dated now",
          (result.get("transaction") or {}).get("remainingBalance") == "0"
          and (result.get("transaction") or {}).get("date", "").startswith("2025-05-15"))
    check("move: the move is saved", len(transactions(probe, doc, "Move")) == 1)

    proposal = move(fresh(), "income", [0], "expense", 2)
    check("move: income onto an expense envelope moves the proposal",
          proposal["ok"] and {f["item"]: f["amount"] for f in proposal["result"]["transaction"]["flows"]}
          == {rent: "-50", salary: "50"})
    to_pile = move(fresh(), "expense", [0], "income", 0, "cancel")
    check("move: onto an income envelope it goes to the cash pile",
          to_pile["ok"] and to_pile["result"]["title"] == "Move Cash To Cash Pile")

    for name, amount, code in [("zero", "0", 2), ("negative", "-5", 2), ("too much", "51", 1)]:
        doc = fresh()
        refused = move(doc, "expense", [0, 1], "expense", 2, amount)
        error = (refused.get("result") or {}).get("refused") or {}
        check(f"move: {name} refused", (error.get("domain"), error.get("code")) == ("Budget Drag and Drop Domain", code))
        check(f"move: {name} records nothing", refused["ok"] and refused["result"]["transaction"] is None
              and transactions(probe, doc, "Move") == [])
    doc = fresh()
    cancelled = move(doc, "expense", [0], "expense", 2, "cancel")
    check("move: cancel records nothing", cancelled["ok"] and cancelled["result"]["accepted"]
          and cancelled["result"]["transaction"] is None and transactions(probe, doc, "Move") == [])

    for name, source, rows, target, row in [("onto itself", "expense", [0], "expense", 0),
                                            ("onto another dragged one", "expense", [0, 1], "expense", 1)]:
        answer = move(doc, source, rows, target, row, "5")
        check(f"move: {name} is refused", answer["ok"] and answer["result"]["validateDrop"] == "none"
              and not answer["result"]["accepted"])
    empty = move(doc, "expense", [2], "expense", 0, "5")
    check("move: an envelope without cash does not start a drag",
          empty["ok"] and empty["result"]["canDrag"] is False and not empty["result"]["accepted"])

    for name, source in [("ids of no envelope here", {"sourceIDs": ["no-such-envelope"]}),
                         ("garbage", {"payloadBase64": base64.b64encode(b"bplist00garbage").decode()}),
                         ("no ids", {"sourceIDs": []}),
                         ("numbers for ids", {"payloadBase64": drag_archive("QVTBudgetItemDragInfo", [7])}),
                         ("another class", {"payloadBase64": drag_archive("QVTForeignThing", [food])})]:
        answer, = ask(probe, [{"op": "budget.moveCash", "path": doc, "budget": "Move", "now": NOW, "from": source,
                               "to": {"grid": "expense", "row": 2}, "amount": "5"}])
        check(f"move: a drop of {name} is refused without a sheet",
              answer["ok"] and not answer["result"]["accepted"] and answer["result"]["refused"] is not None
              and answer["result"]["title"] is None)
    check("move: foreign drops record nothing", transactions(probe, doc, "Move") == [])
    handmade, = ask(probe, [{"op": "budget.moveCash", "path": doc, "budget": "Move", "now": NOW,
                             "from": {"payloadBase64": drag_archive("QVTBudgetItemDragInfo", [fuel])},
                             "to": {"grid": "expense", "row": 2}, "amount": None}])
    check("move: another archiver's payload of ours is read",
          handmade["ok"] and handmade["result"]["accepted"] and handmade["result"]["proposed"] == "10")
    known, = ask(probe, [{"op": "budget.moveCash", "path": doc, "budget": "Move", "now": NOW,
                          "from": {"sourceIDs": [food]}, "to": {"grid": "expense", "row": 2}, "amount": None}])
    check("move: a payload of known ids from elsewhere is accepted",
          known["ok"] and known["result"]["accepted"] and known["result"]["proposed"] == "40")


def check_fill(probe, check, fresh, ids):
    food, fuel, rent, salary = ids

    def fill(doc, end, edit=()):
        answer, = ask(probe, [{"op": "budget.fillSheet", "path": doc, "budget": "Fill", "now": NOW,
                               "edit": [list(e) for e in edit], "end": end}])
        return answer

    doc = fresh()
    done = fill(doc, "done")
    result = done.get("result", {})
    check("fill: rows 30, 50, 20", [(r["item"], r["amount"]) for r in result.get("rows", [])]
          == [(food, "30"), (fuel, "50"), (rent, "20")])
    check("fill: 100 unallocated, 0 remaining", (result.get("unallocatedCash"), result.get("remainingCash")) == ("100", "0"))
    flows = {f["item"]: f["amount"] for f in (result.get("transaction") or {}).get("flows", [])}
    check("fill: done makes one balanced move", result.get("didEnd") is True
          and flows == {food: "-30", fuel: "-50", rent: "-20", salary: "100"}
          and result["transaction"]["remainingBalance"] == "0")
    check("fill: the move is saved", len(transactions(probe, doc, "Fill")) == 1)

    doc = fresh()
    too_much = fill(doc, "done", [(0, "150")])
    result = too_much.get("result", {})
    check("fill: 150 typed over 100 unallocated is refused", result.get("remainingCash") == "-120"
          and result.get("refused") is not None and result.get("didEnd") is None and result.get("transaction") is None)
    check("fill: a refused fill stores nothing", transactions(probe, doc, "Fill") == [])
    zeros = fill(doc, "done", [(0, "0"), (1, "0"), (2, "0")])
    check("fill: all rows zero: done, no move", zeros["ok"] and zeros["result"]["didEnd"] is True
          and zeros["result"]["transaction"] is None)
    cancelled = fill(doc, "cancel", [(0, "10")])
    check("fill: cancel: not done, no move", cancelled["ok"] and cancelled["result"]["didEnd"] is False
          and cancelled["result"]["remainingCash"] == "20" and transactions(probe, doc, "Fill") == [])
    bad, = ask(probe, [{"op": "budget.fillSheet", "path": doc, "budget": "Fill", "now": NOW, "edit": [[7, "1"]]}])
    check("fill: an edit of no row is malformed", not bad["ok"])


def check_budget_editor(probe, check, fresh):
    def edit(doc, **values):
        answer, = ask(probe, [dict({"op": "budget.editBudget", "path": doc, "budget": "Edit"}, **values)])
        return answer

    doc = fresh()
    refused = edit(doc, name="House", end="save")
    result = refused.get("result", {})
    check("budget editor: no stored sources: every account ticked",
          result.get("nodesAtOpen") == [{"account": n, "selected": 1} for n in ("Checking", "Visa", "Wallet")])
    error = result.get("error") or {}
    check("budget editor: a ticked envelope account is in use",
          (error.get("code"), error.get("message")) == (5, "Account In Use")
          and error.get("recoverySuggestion") == 'The account, "Visa" is already budgeted as an expense. '
                                                 'Remove it from the budget to add it as a source account.')
    check("budget editor: a refusal changes nothing", result.get("name") == "Edit"
          and edit(doc, end="cancel")["result"]["name"] == "Edit")
    saved = edit(doc, name="House", tick=["Checking"], end="save")
    check("budget editor: save stores the name and the ticks",
          saved["ok"] and saved["result"]["error"] is None
          and (saved["result"]["name"], saved["result"]["sourceAccounts"]) == ("House", ["Checking"]))
    reopened, = ask(probe, [{"op": "budget.editBudget", "path": doc, "budget": "House", "end": "cancel"}])
    check("budget editor: the saved ticks show at the next opening",
          reopened["ok"] and reopened["result"]["nodesAtOpen"]
          == [{"account": "Checking", "selected": 1}, {"account": "Visa", "selected": 0},
                                                {"account": "Wallet", "selected": 0}])
    blank = edit(fresh(), name=" ", tick=["Checking"], end="save")
    check("budget editor: a blank name is refused", blank["ok"] and blank["result"]["error"]["code"] == 1
          and blank["result"]["name"] == "Edit")


def check_item_editor(probe, check, fresh, ids):
    food = ids[0]

    def edit(doc, end, **settings):
        answer, = ask(probe, [{"op": "budget.editItem", "path": doc, "budget": "Edit", "now": NOW, "item": food,
                               "set": settings, "end": end}])
        return answer

    doc = fresh()
    cancelled = edit(doc, "cancel", paymentAmount="90", itemPeriod=3)
    result = cancelled.get("result", {})
    check("envelope editor: the frequencies are tagged \"%d\"", [(i["title"], i["tag"]) for i in result.get("frequencyItems", [])]
          == [("1", 1), ("2", 2), ("4", 4)])
    check("envelope editor: a quarterly envelope offers three months", result.get("dueEnabled") is True
          and [i["title"] for i in result.get("dueItems", [])] == ["April", "May", "June"])
    check("envelope editor: the spent line items", len(result.get("lineItems", [])) == 1)
    check("envelope editor: cancel leaves the document",
          (result.get("item") or {}).get("paymentAmount") == "200" and result.get("undoActionName") is None)
    monthly = edit(doc, "cancel")
    check("envelope editor: a monthly envelope's due pop-up is off", monthly["ok"] and monthly["result"]["dueEnabled"] is False
          and len(monthly["result"]["frequencyItems"]) == 6)
    saved = edit(doc, "save", itemPeriod=3, paymentIntervalDue=2, paymentAmount="90")
    item = (saved.get("result") or {}).get("item") or {}
    check("envelope editor: save copies the settings as one undo step",
          (item.get("paymentAmount"), item.get("itemPeriod"), item.get("paymentIntervalDue")) == ("90", 3, 2)
          and saved["result"]["undoActionName"] == "Budget Item Change")
    again = edit(doc, "cancel")
    check("envelope editor: the saved settings are stored", again["ok"] and again["result"]["item"]["paymentAmount"] == "90")
    bad = edit(doc, "save", itemFrequency=5)
    check("envelope editor: a frequency the period does not allow is refused",
          bad["ok"] and bad["result"]["error"]["code"] == 3 and bad["result"]["item"]["itemFrequency"] == 1)


def check_new_item(probe, check, fresh):
    def new(doc, **values):
        answer, = ask(probe, [dict({"op": "budget.newItem", "path": doc, "budget": "Edit", "now": NOW}, **values)])
        return answer

    doc = fresh()
    looked = new(doc, end="cancel")
    check("new envelope: only what has no envelope; the uncategorized income envelope exists",
          looked["ok"] and looked["result"]["menu"] == ["No Category", "-", "Fuel", "Rent", "Salary", "-",
                                                        "Uncategorized Expense"])
    source = new(doc, choose="Fuel", end="cancel")
    check("new envelope: a category's kind is fixed", source["ok"] and source["result"]["canChangeExpense"] is False
          and source["result"]["itemSaved"] is None)
    saved = new(doc, choose="Fuel", set={"paymentAmount": "60", "itemPeriod": 3}, end="save")
    made = (saved.get("result") or {}).get("itemSaved") or {}
    check("new envelope: save makes it in the document",
          (made.get("account"), made.get("paymentAmount"), made.get("itemPeriod"), made.get("expense"))
          == ("Fuel", "60", 3, True))
    check("new envelope: a made envelope leaves the menu", "Fuel" not in new(doc, end="cancel")["result"]["menu"])
    nothing = new(doc, choose="No Category", end="save")
    check("new envelope: no category saves nothing", nothing["ok"] and nothing["result"]["itemSaved"] is None
          and nothing["result"]["frequencyItems"] == [])
    uncategorized = new(doc, choose="Uncategorized Expense", end="save")
    check("new envelope: uncategorized expenses are an expense",
          uncategorized["ok"] and uncategorized["result"]["itemSaved"]["expense"] is True
          and uncategorized["result"]["itemSaved"]["account"] is None)
    unknown = new(doc, choose="Food", end="save")
    check("new envelope: a budgeted category cannot be chosen", not unknown["ok"])


def check_assistant(probe, check, fresh):
    def run(doc, steps, now="2025-05-17T12:00:00"):
        answer, = ask(probe, [{"op": "budget.assistant", "path": doc, "now": now, "steps": steps}])
        return answer

    doc = fresh()
    blank = run(doc, [{"name": "", "currency": "USD", "period": 2}, {"name": "  "}])
    states = (blank.get("result") or {}).get("states", [])
    check("assistant: Next is off without a name", states and states[0]["nextEnabled"] is False and states[0]["step"] == 1)
    check("assistant: a blank name shows code 1 and stays",
          len(states) == 2 and (states[1]["error"] or {}).get("code") == 1 and states[1]["step"] == 1)

    plan = [{"name": "Home", "currency": "USD", "period": 2}, {"untick": ["Visa", "Wallet"]},
            {"income": [{"account": "Salary", "amount": "1000", "period": 2}]},
            {"expense": [{"account": "Food", "amount": "30", "period": 2}, {"account": "Fuel", "amount": "30", "period": 2},
                         {"account": "Rent", "amount": "30", "period": 1}]}]
    made = run(doc, plan + [{"startingCash": [{"account": "Fuel", "cash": "5"}], "openBalancesBasedOnToday": False},
                            "finish"])
    result = made.get("result", {})
    states = result.get("states", [])
    # Each state is of the step shown after the request's step.
    check("assistant: the income step's texts", len(states) > 2 and states[1]["title"] == "Plan Your Income"
          and states[1]["totalDescription"].startswith("Total income every month "))
    check("assistant: the expense step names the income available",
          states[2]["title"] == "Plan Your Expenses"
          and states[2]["avalibleDescription"].startswith("Total income available every month ")
          and "1000" in states[2]["avalibleDescription"].replace(",", ""))
    check("assistant: the starting cash step", len(states) > 4 and states[4]["checkBoxTitle"].startswith(
        "Adjust amounts using transactions since ") and states[4]["cashToDistribute"] is not None)
    check("assistant: the last step cannot cancel", states and states[-1]["step"] == 6 and states[-1]["canCancel"] is False)
    items = {i["account"]: i for i in result.get("items", [])}
    check("assistant: done selects the budget made", result.get("finishedBudget") is not None and set(items)
          >= {"Food", "Fuel", "Rent", "Salary"})
    check("assistant: two weeks become a week paid every second week",
          (items.get("Rent", {}).get("itemPeriod"), items.get("Rent", {}).get("itemFrequency")) == (0, 2))
    check("assistant: an expense opens with minus its starting cash", items.get("Fuel", {}).get("openingBalance") == "-5")
    period, = ask(probe, [{"op": "budget.period", "path": doc, "budget": "Home", "now": "2025-05-17T12:00:00"}])
    check("assistant: the budget is saved", period["ok"])

    doc = fresh()
    failed = run(doc, plan + [{"deleteAccount": "Checking"}, "finish"])
    result = failed.get("result", {})
    check("assistant: a source account deleted meanwhile: the error shows, nothing is selected",
          failed["ok"] and result["finishedBudget"] is None and result["states"][-1]["error"] is not None)
    gone, = ask(probe, [{"op": "budget.period", "path": doc, "budget": "Home", "now": "2025-05-17T12:00:00"}])
    check("assistant: a failed creation leaves no budget", not gone["ok"])


def check_view(probe, check, fresh, ids):
    food, fuel, rent, salary = ids

    def view(doc, steps):
        answer, = ask(probe, [{"op": "budget.view", "path": doc, "budget": "Move", "now": NOW, "steps": steps}])
        return answer

    doc = fresh()
    answer = view(doc, ["remove", {"select": {"grid": "income", "rows": [0]}}, {"select": {"grid": "expense", "rows": [0, 1, 2]}},
                        "remove", "cancel", "remove", "confirm"])
    states = (answer.get("result") or {}).get("states", [])
    check("view: the label", states and states[0]["label"] == "May 2025")
    check("view: remove with none selected beeps", states and states[0]["beeped"] is True and states[0]["sheet"] is None)
    check("view: a selection in one grid clears the other",
          len(states) > 2 and states[2]["selected"] == {"income": [], "expense": [0, 1, 2]})
    check("view: remove asks first", len(states) > 3 and states[3]["sheet"] ==
          "Are you sure you want to delete the selected budget items?")
    check("view: the question names them", len(states) > 3 and states[3]["sheetNames"] == ["Food", "Fuel", "Rent"])
    check("view: cancel keeps them", len(states) > 4 and states[4]["expense"] == [food, fuel, rent])
    check("view: delete takes all three with one rebuild",
          len(states) > 6 and states[6]["expense"] == [] and states[6]["income"] == [salary]
          and states[6]["refreshes"] == states[5]["refreshes"] + 1)

    doc = fresh()
    moved = ask(probe, [{"op": "budget.moveCash", "path": doc, "budget": "Move", "now": NOW,
                         "from": {"grid": "expense", "rows": [0]}, "to": {"grid": "expense", "row": 2}, "amount": "5"}])
    answer = view(doc, [{"go": -12}, {"tab": 1}, {"tab": 2}, "reset", "cancel", "reset", "confirm", {"saves": 3},
                        {"option": 1}])
    states = (answer.get("result") or {}).get("states", [])
    check("view: a year back", states and states[0]["label"] == "May 2024")
    check("view: the envelope tab shows the fill button",
          len(states) > 1 and states[1]["controls"] == {"reportNavigationControl": False, "reportScaleControlView": False,
                                                        "addRemoveItemsControl": True, "fillEnvelopesButton": True})
    check("view: the report tab shows the report controls",
          len(states) > 2 and states[2]["controls"]["reportNavigationControl"] and not states[2]["controls"]["addRemoveItemsControl"])
    check("view: a reset asks first and cancel keeps the moves", moved[0]["ok"] and len(states) > 4
          and states[3]["sheet"] == "Reset all cash moves of this budget?" and len(states[4]["transactions"]) == 1)
    check("view: a confirmed reset removes every move", len(states) > 6 and states[6]["transactions"] == [])
    check("view: three saves refresh once", len(states) > 7 and states[7]["refreshes"] == states[6]["refreshes"] + 1)
    again = view(doc, [{"tab": 0}])
    check("view: the option is kept under the budget", again["ok"] and again["result"]["states"][0]["viewOption"] == 1
          and again["result"]["states"][0]["transactions"] == [])


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Sheets.mirvodoc")
        move_ids, fill_ids, edit_ids = make_books(probe, doc)
        fresh = Fresh(folder, doc)
        check_move(probe, check, fresh, move_ids)
        check_fill(probe, check, fresh, fill_ids)
        check_budget_editor(probe, check, fresh)
        check_item_editor(probe, check, fresh, edit_ids)
        check_new_item(probe, check, fresh)
        check_assistant(probe, check, fresh)
        check_view(probe, check, fresh, move_ids)
    return check.report("budget sheet ops")


if __name__ == "__main__":
    sys.exit(main())
