#!/usr/bin/env python3
"""The new-document and new-account assistants through the probe: the step
graph of each choice, the documents the roads make (checked against the
household book's own totals), the alerts and the unsafe inputs they refuse.
Run as: setup_assistant_ops_test.py <probe> <source folder>."""
import json
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask

NEWDOC = "QVTNewDocument%sViewController"
FIRST, INSTRUCTIONS, SAVE, CURRENCY, CATEGORIES, PROGRESS, TYPES, FINISHED = (
    NEWDOC % s for s in ("ImportSelections", "ImportInstructions", "SaveLocation", "CurrencyChoice",
                         "CategoryOptions", "Progress", "AccountTypeSelection", "Finished"))


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def result(answer, check, name):
    check(f"{name}: answered ({answer.get('error')})", answer.get("ok"))
    return answer.get("result") or {}


def new_document_cases(probe, source_root, tmp, check):
    book = os.path.join(tmp, "book")
    generator = os.path.join(source_root, "tools", "testdata", "gen_household.py")
    subprocess.run([sys.executable, generator, "1200", book], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(book, "expected.json")) as f:
        expected = json.load(f)
    household = os.path.join(book, "household.qif")
    long_name = "A Brokerage Account With A Very Long Name"
    essentials = write(os.path.join(tmp, "export.qmtf"),
                       f"!Account\nN{long_name}\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    as_qif = write(os.path.join(tmp, "export.QIF"),
                   f"!Account\nN{long_name}\nTBank\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    checking = write(os.path.join(tmp, "Checking.qif"), "!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    savings = write(os.path.join(tmp, "Savings.qif"), "!Type:Bank\nD3/22/2026\nT100.00\nPInterest\n^\n")
    unclear = write(os.path.join(tmp, "unclear.qif"), "!Type:Bank\nD01/02/03\nT-5.00\n^\n")
    csv = write(os.path.join(tmp, "export.csv"), "date,amount\n")
    blocker = write(os.path.join(tmp, "not-a-folder"), "x")
    existing = os.path.join(tmp, "Existing.mirvo")

    def at(name):
        return os.path.join(tmp, name + ".mirvo")

    requests = [
        {"op": "newdoc.run", "option": 5, "sources": [household], "savePath": at("Household"), "currency": "USD",
         "home": True, "business": False, "dateFormat": None, "password": None, "accountTypes": {"Wallet": 9}},
        {"op": "doc.balances", "path": at("Household"), "password": None},
        {"op": "newdoc.run", "option": 7, "sources": [essentials], "savePath": at("Essentials"), "currency": "USD",
         "dateFormat": None, "accountTypes": {}},
        {"op": "newdoc.run", "option": 5, "sources": [as_qif], "savePath": at("Whole"), "currency": "USD",
         "accountTypes": {}},
        {"op": "newdoc.run", "option": 4, "sources": [checking, savings], "savePath": at("Money"), "currency": "USD",
         "accountTypes": {"Savings": 1}},
        {"op": "newdoc.run", "option": 5, "sources": [unclear], "savePath": at("Unclear"), "currency": "USD",
         "dateFormat": "d/M/yy", "accountTypes": {}},
        {"op": "newdoc.run", "option": 5, "sources": [unclear], "savePath": at("Cancelled"), "currency": "USD",
         "dateFormat": None, "accountTypes": {}},
        {"op": "newdoc.run", "option": 2, "sources": [csv], "savePath": at("Csv"), "currency": "USD"},
        {"op": "newdoc.run", "option": 2, "sources": [household], "savePath": household, "currency": "USD"},
        {"op": "newdoc.run", "option": 2, "sources": [household], "savePath": book, "currency": "USD"},
        {"op": "newdoc.run", "option": 5, "sources": [checking], "savePath": os.path.join(blocker, "New.mirvo"),
         "currency": "USD", "accountTypes": {}},
        {"op": "newdoc.run", "option": 0, "savePath": at("Empty"), "currency": "EUR", "home": False, "business": False},
        {"op": "doc.dump", "path": at("Empty"), "password": None},
        {"op": "newdoc.run", "option": 0, "savePath": at("Starter"), "currency": "EUR", "home": True, "business": True},
        {"op": "doc.dump", "path": at("Starter"), "password": None},
        {"op": "doc.create", "path": existing, "password": None},
        {"op": "newdoc.run", "option": 6, "sources": [existing], "password": None},
        {"op": "newdoc.run", "option": 6, "sources": [os.path.join(tmp, "Missing.mirvo")], "password": None},
        {"op": "newdoc.run", "option": 5, "sources": [as_qif], "opened": True, "savePath": at("Opened"),
         "currency": "USD", "accountTypes": {}},
        {"op": "newdoc.combine", "files": [checking, savings]},
        {"op": "newdoc.currencies", "locale": "de_DE"},
        {"op": "newdoc.currencies", "locale": "C"},
    ]
    (house, balances, essentials_run, whole, money, sheet, cancelled, refused, same, enclosing, blocked,
     empty, empty_dump, starter, starter_dump, _, opened_current, opened_missing, opened_qif, combined,
     german, plain) = ask(probe, requests, timeout=300)

    r = result(house, check, "household")
    check("household: the steps of a QIF import",
          r.get("steps") == [FIRST, INSTRUCTIONS, SAVE, CURRENCY, PROGRESS, TYPES, FINISHED])
    check("household: done", r.get("returnCode") == 1 and r.get("alert") is None and r.get("warnings") == [])
    check("household: no date sheet", r.get("dateSheetShown") is False)
    check("household: accounts exist, the account button hides", r.get("hideAccountSetupButton") is True)
    check("household: the instructions verbatim", r.get("instructions", "").startswith(
        "Most financial management applications offer a command to export your data to a QIF file.  For help"))
    names = {a["name"]: a["type"] for a in r.get("accounts", [])}
    check("household: one account per register", set(names) == set(expected["balances"]))
    check("household: the chosen type", names.get("Wallet") == 9)
    got = {v["name"]: Decimal(v["total"]) for v in result(balances, check, "household balances").values()}
    check(f"household: balances as the book's own {got}",
          got == {k: Decimal(v) for k, v in expected["balances"].items()})

    cut = [a["name"] for a in result(essentials_run, check, "essentials").get("accounts", [])]
    check(f"essentials: names cut to 31 {cut}", cut == [long_name[:31]])
    kept = [a["name"] for a in result(whole, check, "whole names").get("accounts", [])]
    check(f"other imports keep whole names {kept}", kept == [long_name])

    r = result(money, check, "money")
    check(f"one file per account: an account each {r.get('accounts')}",
          r.get("accounts") == [{"name": "Checking", "type": 0}, {"name": "Savings", "type": 1}])

    r = result(sheet, check, "date sheet")
    check("no format found: the date sheet", r.get("dateSheetShown") is True and r.get("returnCode") == 1)
    r = result(cancelled, check, "date sheet cancelled")
    check("a cancelled date sheet ends the run", r.get("returnCode") == 0 and not os.path.exists(at("Cancelled")))

    r = result(refused, check, "csv")
    check("option 2 refuses a csv file: the run stays on the instructions",
          r.get("steps") == [FIRST, INSTRUCTIONS] and r.get("returnCode") is None)
    for name, answer in (("the source itself", same), ("a folder holding the source", enclosing)):
        r = result(answer, check, name)
        check(f"{name} as save path: refused", r.get("alert") == {
            "message": "Source and Destination Paths Must Be Different",
            "informative": "Please choose a different location or name."} and r.get("steps", [])[-1:] == [SAVE])

    r = result(blocked, check, "unwritable shell")
    check("a shell that cannot be saved: an error, the road ends",
          r.get("returnCode") == 0 and r.get("alert") and TYPES not in r.get("steps", []))

    r = result(empty, check, "empty")
    check("empty: the steps", r.get("steps") == [FIRST, SAVE, CURRENCY, CATEGORIES, PROGRESS, FINISHED])
    check("empty: the account button shows", r.get("hideAccountSetupButton") is False and r.get("returnCode") == 1)
    dump = json.dumps(result(empty_dump, check, "empty dump"))
    check("empty without categories: no category", '"Category"' not in dump or '"Category": []' in dump)
    check("empty: its currency", '"EUR"' in dump)
    dump = json.dumps(result(starter_dump, check, "starter dump"))
    check("home and business categories", "Mortgage Int" in dump and "Advertising" in dump)

    r = result(opened_current, check, "open existing")
    check("option 6 opens a current document and closes the sheet", r.get("returnCode") == 0 and r.get("alert") is None)
    r = result(opened_missing, check, "open missing")
    check("option 6 on a missing file: presented, stays", r.get("returnCode") is None and r.get("alert"))
    r = result(opened_qif, check, "opened qif")
    check("an opened .QIF starts at the save location", r.get("steps", [])[:1] == [SAVE] and r.get("returnCode") == 1)

    r = result(combined, check, "combine")
    check("combined in order behind headers", r.get("text") ==
          "!Account\nNChecking\nD\n^\n!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n"
          "!Account\nNSavings\nD\n^\n!Type:Bank\nD3/22/2026\nT100.00\nPInterest\n^\n")
    check("combined in a private folder", os.path.basename(r.get("path", "")) == "Combined.qif"
          and os.path.dirname(r.get("path", "")) != tempfile.gettempdir())

    r = result(german, check, "german currencies")
    currencies = r.get("currencies", [])
    check("german: euro proposed", r.get("selected") == "EUR")
    check("german: by name", [c["name"].lower() for c in currencies] == sorted(c["name"].lower() for c in currencies))
    check("german: code, symbol and name each", all(c["code"] and c["name"] and c["symbol"] for c in currencies))
    check("no region (C): US Dollar proposed", result(plain, check, "plain").get("selected") == "USD")


NEWACCOUNT = "QVTNewAccount%sViewController"


def na(*names):
    return [NEWACCOUNT % n for n in names]


def new_account_cases(probe, source_root, tmp, check):
    doc = os.path.join(tmp, "Accounts.mirvo")
    lonely = os.path.join(tmp, "Lonely.mirvo")
    qfx = os.path.join(tmp, "statement.QFX")
    with open(os.path.join(source_root, "testdata", "ofx", "bank_medium.ofx"), "rb") as f, open(qfx, "wb") as out:
        out.write(f.read())
    csv = write(os.path.join(tmp, "data.csv"), "date,amount\n")
    one = write(os.path.join(tmp, "one.qif"), "!Account\nNChecking\nTBank\nB1234.56\n^\n!Type:Bank\n"
                "D3/21/2026\nT-12.00\nPLunch\n^\nD3/22/2026\nT-8.00\nPBus\n^\n")
    bare = write(os.path.join(tmp, "bare.qif"), "!Type:Bank\nD3/21/2026\nT-12.00\nPLunch\n^\n")
    items = [{"date": {"$date": f"2026-03-{d:02d}T12:00:00.000Z"}, "amount": {"$decimal": f"-{d}.25"},
              "payee": f"Shop {d}"} for d in range(1, 26)]

    def run(**fields):
        request = {"op": "newaccount.run", "path": doc, "password": None, "currency": "USD", "end": "done"}
        request.update(fields)
        return request

    requests = [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addCategory", "path": doc, "fullName": "Mortgage Int", "debit": True},
        run(name="Checking", type=0, route="notAtFI", balance="1500.00", date="2026-01-02"),
        {"op": "doc.register", "path": doc, "password": None, "account": "Checking"},
        run(name="Kept Out", type=0, route="notAtFI", balance="10.00", end="cancel"),
        run(name="Visa", type=2, route="notAtFI", interestRate="18.9", balance="-250.00"),
        run(name="Mortgage", type=10, loan={"principal": "200000.00", "rate": "6.5", "payments": 360, "interval": 0,
                                            "payFrom": "Checking"}),
        {"op": "doc.templates", "path": doc, "password": None},
        run(name="Car Loan", type=10, loan={"principal": "12000.00", "rate": "4", "skip": True}),
        run(name="Brokerage", type=4, route="download", balance="500.00",
            download={"items": [], "balance": "0",
                      "positions": [{"symbol": "ACME", "name": "Acme Corp", "shares": "40", "marketValue": "4000",
                                     "priceAsOf": "2026-03-01"},
                                    {"symbol": "BOLT", "name": "Bolt Inc", "shares": "1", "marketValue": "25",
                                     "priceAsOf": "2026-03-01"}]},
            costBasis=[{"symbol": "ACME", "purchases": [
                {"date": "2026-01-05", "shares": "0", "price": "10"},
                {"date": "2026-01-05", "shares": "41", "price": "10"},
                {"date": "2026-01-05", "shares": "15", "price": "1500"},
                {"date": "2026-01-06", "shares": "25", "price": "2500", "commission": "9.95"}]},
                {"symbol": "BOLT", "skip": True}]),
        {"op": "doc.portfolio", "path": doc, "password": None, "account": "Brokerage"},
        run(name="Later", type=13, route="download", balance="0",
            download={"items": [], "balance": "0", "positions": [
                {"symbol": "FUND", "name": "Index Fund", "shares": "2.5", "marketValue": "300", "priceAsOf": "2026-03-01"}]},
            later=True),
        run(name="Statement", type=0, route="otherFI", institution={"name": "Small Bank", "url": "https://small.example"},
            file=qfx),
        run(name="Spreadsheet", type=0, route="webImport", file=csv),
        run(name="From QIF", type=0, route="webImport", file=one),
        run(name="Bare QIF", type=0, route="webImport", file=bare, balance="40.00"),
        run(name="Downloaded", type=0, route="download", download={"items": items, "balance": "1000.00"}),
        {"op": "doc.create", "path": lonely, "password": None},
        run(path=lonely, name="Only Loan", type=10, loan={"principal": "-5000", "rate": "0.05", "payments": 12}),
    ]
    (_, _, checking, register, cancelled, visa, mortgage, templates, car, brokerage, portfolio, later, statement,
     spreadsheet, from_qif, bare_qif, downloaded, _, only) = ask(probe, requests, timeout=300)

    r = result(checking, check, "checking")
    check("not at an institution: the balance step, then finished",
          r.get("steps") == na("NameTypeSetup", "FIList", "SetBalance", "Finished") and r.get("returnCode") == 1)
    check("checking: the opening balance", Decimal(r.get("account", {}).get("balance", "0")) == Decimal("1500"))
    check("one line item: no last import date", r.get("account", {}).get("lastImportDate") is None)
    check("checking: a Balance Adjust", "Balance Adjust" in json.dumps(result(register, check, "register")))
    r = result(cancelled, check, "cancelled")
    check("cancel: nothing reaches the document", r.get("returnCode") == 0 and r.get("account") is None)
    r = result(visa, check, "visa")
    check("a credit card asks for its rate", NEWACCOUNT % "SetInterestRate" in r.get("steps", []))

    r = result(mortgage, check, "mortgage")
    check("loan: its steps", r.get("steps") == na("NameTypeSetup", "LoanSettings", "LoanScheduledPayment", "Finished"))
    check(f"loan: 6.5 % of 200000.00 over 360 months {r.get('minimumPayment')}", r.get("minimumPayment") == "1264.13")
    check(f"loan: the first payment split {(r.get('nextInterestPaymentAmount'), r.get('nextPrincipalPaymentAmount'))}",
          (r.get("nextInterestPaymentAmount"), r.get("nextPrincipalPaymentAmount"))
          == ("1083.33", "180.8"))
    loan = r.get("loan") or {}
    check("loan: Mortgage Int as its interest category", loan.get("interestCategory") == "Mortgage Int")
    check("loan: schedule and template linked", bool(loan.get("scheduleMatchTemplateID"))
          and bool(loan.get("transactionTemplateID")))
    check("loan: a debt", Decimal(r.get("account", {}).get("balance", "0")) == Decimal("-200000"))
    check("loan: its payment template", loan.get("transactionTemplateID", "?") in json.dumps(
        result(templates, check, "templates")))
    r = result(car, check, "car loan")
    check("loan skipped: no schedule", not (r.get("loan") or {}).get("scheduleMatchTemplateID")
          and Decimal(r.get("account", {}).get("balance", "0")) == Decimal("-12000"))

    r = result(brokerage, check, "brokerage")
    check("positions: the status and cost-basis steps", r.get("steps", [])[-3:] ==
          na("Status", "EnterCostBasis", "Finished") and r.get("returnCode") == 1)
    check(f"positions: what to fix {r.get('fixups')}", [(f["symbol"], f["numberOfSharesToFix"]) for f in r.get("fixups", [])]
          == [("ACME", "40"), ("BOLT", "1")])
    check("positions: the report", r.get("report", "").startswith("*** Current Positions ***.\n\n")
          and "You hold 40 shares worth " in r.get("report", "") and "You hold 1 share worth " in r.get("report", ""))
    check(f"cost basis: 0 and too many shares refused {r.get('refused')}",
          [e["error"]["code"] for e in r.get("refused", [])] == [113, 112])
    check("an investment account gets the portfolio report", r.get("portfolioReport") is True)
    held = json.dumps(result(portfolio, check, "portfolio"))
    check("cost basis: 15 and 25 bought", "ACME" in held and '"40"' in held)
    r = result(later, check, "later")
    check("later: committed with the report", r.get("returnCode") == 1 and "2.5 shares" in r.get("report", "")
          and r.get("portfolioReport") is False)

    r = result(statement, check, "statement")
    check("statement.QFX read as OFX", r.get("steps") == na("NameTypeSetup", "FIList", "OtherFISetup", "WebImport",
                                                            "ImportInstructions", "Transactions", "Finished"))
    check("statement: its ledger balance", Decimal(r.get("account", {}).get("balance", "0")) == Decimal("382.34"))
    check("statement: several items note the import", r.get("account", {}).get("lastImportDate") is not None)
    r = result(spreadsheet, check, "csv")
    check("data.csv is ignored", r.get("steps", [])[-1:] == na("WebImport") and r.get("returnCode") is None)
    r = result(from_qif, check, "qif")
    check("a QIF with its balance goes to the review", NEWACCOUNT % "Transactions" in r.get("steps", [])
          and Decimal(r.get("account", {}).get("balance", "0")) == Decimal("1234.56"))
    r = result(bare_qif, check, "bare qif")
    check("a QIF without a balance asks for one", r.get("steps", [])[-5:-1] ==
          na("ImportInstructions", "SetBalance", "InsertLineItemProgress", "Transactions")
          and Decimal(r.get("account", {}).get("balance", "0")) == Decimal("40"))
    r = result(downloaded, check, "downloaded")
    check(f"25 inserted: both counters 25 {r.get('counters')}", r.get("counters") == [25, 25])
    check("downloaded: the ledger balance", Decimal(r.get("account", {}).get("balance", "0")) == Decimal("1000"))
    r = result(only, check, "only loan")
    check("nothing to pay a loan from: the alert, then finished without a schedule",
          (r.get("alert") or {}).get("message") == "No Accounts from Which to Pay Loan" and r.get("returnCode") == 1
          and Decimal(r.get("account", {}).get("balance", "0")) == Decimal("-5000"))


def conversion_cases(probe, tmp, check):
    book = {"model": "Mirvo20", "objects": [
        {"entity": "Currency", "ref": "usd", "values": {"code": "USD", "name": "US Dollar"}},
        {"entity": "PrimaryAccount", "values": {"name": "Checking", "fullName": "Checking", "type": 0},
         "to": {"currency": "usd"}}]}
    old = os.path.join(tmp, "old.mirvo")
    locked = os.path.join(tmp, "locked.mirvo")
    answers = ask(probe, [
        {"op": "legacy.writeStore", "path": old, **book},
        {"op": "legacy.writeStore", "path": locked, **book, "password": "s3cret"},
        {"op": "newdoc.run", "option": 1, "sources": [old], "savePath": os.path.join(tmp, "Converted.mirvo")},
        {"op": "newdoc.run", "option": 6, "sources": [old]},
        {"op": "newdoc.run", "option": 1, "sources": [locked], "savePath": os.path.join(tmp, "Locked.mirvo"),
         "password": "wrong"},
        {"op": "newdoc.run", "option": 1, "sources": [locked], "savePath": os.path.join(tmp, "Unlocked.mirvo"),
         "password": "s3cret"},
        {"op": "doc.open", "path": os.path.join(tmp, "Unlocked.mirvo"), "password": "s3cret"},
        {"op": "doc.open", "path": os.path.join(tmp, "Unlocked.mirvo"), "password": None},
    ], timeout=300)
    for i in (0, 1):
        check(f"older store {i} written", answers[i].get("ok"))
    r = result(answers[2], check, "conversion")
    check(f"conversion: its steps {r.get('steps')}", r.get("steps") == [FIRST, INSTRUCTIONS, SAVE, PROGRESS, FINISHED])
    check("conversion: done, accounts exist", r.get("returnCode") == 1 and r.get("hideAccountSetupButton") is True)
    check("conversion: the warnings are the issues", isinstance(r.get("warnings"), list))
    r = result(answers[3], check, "option 6 on an older document")
    check("option 6 on an older document: Incompatible File",
          (r.get("alert") or {}).get("message") == "Incompatible File" and r.get("returnCode") is None)
    r = result(answers[4], check, "wrong password")
    check("a wrong password: the sheet stays, nothing written",
          r.get("returnCode") is None and not os.path.exists(os.path.join(tmp, "Locked.mirvo")))
    r = result(answers[5], check, "right password")
    check("the right password converts", r.get("returnCode") == 1)
    check("the new document keeps the password", answers[6].get("ok") and not answers[7].get("ok"))


def main():
    probe, source_root = sys.argv[1], sys.argv[2]
    check = Checks()
    with tempfile.TemporaryDirectory() as tmp:
        new_document_cases(probe, source_root, tmp, check)
        new_account_cases(probe, source_root, tmp, check)
        conversion_cases(probe, tmp, check)
    return check.report("setup assistants")


if __name__ == "__main__":
    sys.exit(main())
