#!/usr/bin/env python3
"""Every op that opens a document takes the document's "password". Each case
runs on three copies of one document: an unprotected one, a protected twin
opened with the right password (it must answer as the unprotected one does),
and a protected one asked with a wrong, a null and no password (each must
fail with the invalid-password error and leave every file of the package
byte for byte as it was).
Run as: document_password_ops_test.py <probe>."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

SECRET = "s3cret pässword"
INVALID_PASSWORD = ("QVTAccountModelErrorsDomain", 4)
UNIQUE_ID = re.compile(r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}", re.IGNORECASE)

QIF = "!Type:Bank\nD3/1/2026\nT-12.00\nPLunch\n^\nD3/2/2026\nT2000.00\nPPay\n^\n"
# Two named accounts, a transfer between them written in both.
ACCOUNTS_QIF = ("!Account\nNChecking\nTBank\n^\n!Type:Bank\nD3/20/2026\nT-50.00\nPMove\nL[Savings]\n^\n"
                "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD3/20/2026\nT50.00\nPMove\nL[Checking]\n^\n"
                "D3/21/2026\nT1.25\nPInterest\n^\n")


def build_books(probe, doc):
    """An unprotected document with something for every op to find; the ids
    the cases name."""
    answers = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Mortgage", "type": 10, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Euros", "type": 0, "currency": "EUR"},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Mortgage Interest", "debit": True},
        {"op": "doc.addSecurity", "path": doc, "name": "Acme Corp", "symbol": "ACME", "currency": "USD"},
        {"op": "doc.addPrices", "path": doc, "security": "ACME",
         "prices": [{"date": "2026-01-02", "open": "9", "high": "11", "low": "8", "close": "10"},
                    {"date": "2026-02-02", "open": "10", "high": "13", "low": "10", "close": "12"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-03-01", "title": "Pay", "currency": "USD",
         "lines": [{"account": "Checking", "amount": "2000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-03-02", "title": "Lunch", "currency": "USD",
         "lines": [{"account": "Checking", "amount": "-12.50", "memo": "noodles"},
                   {"account": "Food:Dining", "amount": "12.50"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-01-05", "type": "Buy",
         "lines": [{"account": "Brokerage", "security": "ACME", "shares": "10", "price": "10", "distribution": 1}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-02-05", "type": "Sell",
         "lines": [{"account": "Brokerage", "security": "ACME", "shares": "-4", "price": "12", "distribution": 1}]},
        {"op": "doc.addTemplate", "path": doc, "title": "Gym", "amount": "-30",
         "lines": [{"account": "Food:Dining", "amount": "30"}],
         "schedules": [{"account": "Checking", "nextDate": "2026-03-10", "interval": 2, "multiplier": 1,
                        "unlimited": True, "posts": 0, "reminder": False}]},
        {"op": "doc.loan", "path": doc, "account": "Mortgage", "lenderName": "First Bank", "interestRate": "0.06",
         "minimumPayment": "599.55", "paymentInterval": 0, "totalNumberOfPayments": 360,
         "interestCategory": "Mortgage Interest", "nextPaymentDate": "2026-04-01"},
        {"op": "doc.payees", "path": doc, "add": ["Bank"]},
        {"op": "doc.addReport", "path": doc, "name": "Spending", "type": 1, "currency": "USD", "option": 12,
         "sourceAccounts": ["Checking"], "destinations": ["Food"], "today": "2026-03-15"},
        # Budgets
        {"op": "budget.create", "path": doc, "name": "Home", "currency": "USD", "period": 2,
         "startDate": "2026-01-01", "sourceAccounts": ["Checking"],
         "items": [{"account": "Food:Dining", "expense": True, "paymentAmount": "40"},
                   {"account": None, "expense": False, "paymentAmount": "2000"}], "cashFlows": []},
    ])
    failed = [i for i, a in enumerate(answers) if not a.get("ok")]
    if failed:
        raise AssertionError(f"the document could not be made: requests {failed}: {[answers[i] for i in failed]}")
    lunch = answers[11]["result"]
    gym = answers[14]["result"]
    return {"lunch": lunch["uniqueID"], "lunchLine": lunch["lines"][0]["uniqueID"],
            "gym": gym["uniqueID"], "gymSchedule": gym["schedules"][0], "report": answers[-2]["result"]["uniqueID"],
            "budgetItems": answers[-1]["result"]["items"]}


# The op (with what the case is about after a comma), the document it runs
# on, its request without "path" and "password" from what the document holds,
# and the keys of the answer that rightly differ between the twins: what
# tells a protected document apart, and the clock's reading.
CASES = [
    ("doc.open", "books", lambda fx: {}, {"hasPassword", "passwordForm"}),
    ("doc.settings", "books", lambda fx: {}, {"passwordHash"}),
    ("doc.setPassword", "books", lambda fx: {"new": "another"}, set()),
    ("doc.addAccount", "books", lambda fx: {"name": "Cash", "type": 9, "currency": "USD"}, set()),
    ("doc.addCategory", "books", lambda fx: {"fullName": "Travel:Hotel", "debit": True}, set()),
    ("doc.accounts", "books", lambda fx: {}, set()),
    ("doc.dump", "books", lambda fx: {}, set()),
    ("doc.balances", "books", lambda fx: {"currency": "USD", "timeoutMs": 20000}, set()),
    ("doc.offeredCurrencies", "books", lambda fx: {"locale": "en_US"}, set()),
    ("doc.deleteCurrency", "books", lambda fx: {"code": "EUR"}, set()),
    ("doc.addOfferedCurrency", "books", lambda fx: {"code": "GBP", "locale": "en_US"}, set()),
    ("doc.attributes", "books", lambda fx: {}, set()),
    ("doc.clientID", "books", lambda fx: {}, set()),
    ("editor.complete", "books", lambda fx: {"field": "category", "word": "Food"}, set()),
    ("import.insert", "books", lambda fx: {
        "account": "Checking", "package": "background",
        "items": [{"date": {"$date": "2026-03-05T12:00:00.000Z"}, "amount": {"$decimal": "-7"}, "payee": "Kiosk",
                   "category": "Food:Dining"}]}, set()),
    ("import.review", "books", lambda fx: {
        "account": "Checking", "finish": "import", "locale": "en_US", "timeZone": "UTC",
        "items": [{"date": "2026-03-05", "payee": "Coffee", "amount": "-3.50", "category": "Food:Dining"}]},
     {"lastImportDate"}),
    ("import.rules", "books", lambda fx: {}, set()),
    ("import.file", "books", lambda fx: {"file": fx["accountsQif"], "finish": "import", "locale": "en_US",
                                         "timeZone": "UTC"}, set()),
    ("import.csvItems", "books", lambda fx: {
        "text": "3/15/2026,Grocer,25.00,0.00,101\n", "codes": [1, 2, 6, 7, 8], "dateFormat": "M/d/yyyy",
        "locale": "en_US", "account": "Checking"}, set()),
    ("import.settings", "books", lambda fx: {"account": "Checking", "set": {"qifCustomDateFormat": "M/d/yy"}},
     set()),
    ("interapp.add", "books", lambda fx: {"userInfo": {
        "DNAccountIdentifier": "Checking", "DNtransactionAmount": "-23.40", "DNTransactionName": "Bistro",
        "DNTransactionCategory": "Food:Dining", "DNtransactionDate": "2026-03-03T12:00:00Z"}}, set()),
    ("loan.setup", "books", lambda fx: {"account": "Mortgage", "now": "2026-03-15", "fields": {"rate": "5"},
                                                "end": "ok"}, set()),
    ("doc.loan", "books", lambda fx: {"account": "Mortgage", "lenderName": "Second Bank"}, set()),
    ("doc.loanApply", "books", lambda fx: {"account": "Mortgage", "payingAccount": "Checking", "interval": 0,
                                                   "today": "2026-03-15"}, set()),
    ("doc.newFromQIF", "empty", lambda fx: {"qif": fx["qif"], "dateFormat": "M/d/y", "currency": "USD"},
     set()),
    ("ofx.saveSetup", "books", lambda fx: {
        "account": "Savings", "clientUID": "CLIENT-1", "via": "newAccount", "now": "2026-03-15",
        "fiInfo": {"serverURL": "https://ofx.testbank.example/ofx", "fid": "1001", "org": "TestBank",
                   "brokerId": "", "clientIDRequired": False},
        "setupInfo": {"username": "jane", "accountNumber": "3333", "routingNumber": "021000021"}}, {"keychainKey"}),
    ("ofx.settings", "books", lambda fx: {"account": "Checking"}, set()),
    ("ofx.disable", "books", lambda fx: {"account": "Checking"}, set()),
    ("doc.portfolio", "books", lambda fx: {"account": "Brokerage", "date": "2026-03-01",
                                                   "prices": {"ACME": "15"}}, set()),
    ("quotes.store", "books", lambda fx: {"symbol": "ACME", "historical": True,
                                                  "text": "Date,Open,High,Low,Close,Volume\n"
                                                          "2026-03-02,12,14,11,13,1000\n"}, set()),
    ("quotes.update", "books", lambda fx: {"quoteURL": None, "historyURL": None}, set()),
    ("rates.update", "books", lambda fx: {"quoteURL": None}, set()),
    ("doc.importReceipts", "books", lambda fx: {"account": "Checking", "files": []}, set()),
    ("register.display", "books", lambda fx: {"lineItem": fx["lunchLine"],
                                                      "set": {"key": "accountCreditAmount", "value": "14"}}, set()),
    ("register.rows", "books", lambda fx: {"account": "Checking", "locale": "en_US", "timeZone": "UTC"}, set()),
    ("schedule.confirm", "books", lambda fx: {"now": "2026-03-15T12:00:00", "steps": [{"post": [0]}]}, set()),
    ("schedule.edit", "books", lambda fx: {"template": "Gym", "now": "2026-03-15T09:30:00",
                                                   "steps": [{"set": {"box": 0, "interval": 3}}], "end": "save"}, set()),
    ("doc.post", "books", lambda fx: {"schedule": fx["gymSchedule"]}, set()),
    ("doc.postDue", "books", lambda fx: {"now": "2026-03-20T12:00:00"}, set()),
    ("doc.drop", "books", lambda fx: {"as": "templates", "transactions": [
        {"accountFullName": "Checking", "date": "2026-03-04T09:15:00", "title": "Power", "amount": "-60",
         "lines": [{"account": "Food:Dining", "amount": "60", "memo": "meter"}]}]}, set()),
    ("doc.payees", "books", lambda fx: {"add": ["Shop"]}, set()),
    ("doc.deleteAccount", "books", lambda fx: {"account": "Savings"}, set()),
    ("doc.deleteTemplate", "books", lambda fx: {"template": "Gym"}, set()),
    ("doc.canEditTemplate", "books", lambda fx: {"template": fx["gym"]}, set()),
    ("doc.securityGraph", "books", lambda fx: {"security": "ACME"}, set()),
    ("doc.addSecurity", "books", lambda fx: {"name": "Beta", "symbol": "BETA", "currency": "USD"}, set()),
    ("doc.security", "books", lambda fx: {"security": "ACME", "set": {"note": "held"}}, set()),
    ("doc.addPrices", "books", lambda fx: {"security": "ACME", "prices": [{"date": "2026-03-02", "close": "13"}]},
     set()),
    ("doc.prices", "books", lambda fx: {"security": "ACME"}, set()),
    ("doc.price", "books", lambda fx: {"security": "ACME", "date": "2026-02-10", "exact": False}, set()),
    ("doc.rates", "books", lambda fx: {"set": [["USD", "EUR", "0.9"]], "ask": [["EUR", "USD"]]}, set()),
    ("statement.propose", "books", lambda fx: {"account": "Checking", "now": "2026-03-31T10:00:00Z"}, set()),
    ("statement.create", "books", lambda fx: {"account": "Checking", "startDate": "2026-03-01",
                                                      "endDate": "2026-03-31", "startBalance": "0",
                                                      "endBalance": "1987.50"}, set()),
    ("statement.markCleared", "books", lambda fx: {"lineItems": [fx["lunchLine"]]}, set()),
    ("template.display", "books", lambda fx: {"template": "Gym", "set": {"key": "debitAmount", "value": "35"}},
     set()),
    ("template.list", "books", lambda fx: {"viewStyle": 0}, set()),
    ("template.edit", "books", lambda fx: {"template": "Gym", "steps": [{"set": "note", "value": "monthly"}],
                                                   "end": "save"}, set()),
    ("template.complete", "books", lambda fx: {"text": "Fo"}, set()),
    ("doc.addTemplate", "books", lambda fx: {"title": "Rent", "amount": "-900"}, set()),
    ("doc.templates", "books", lambda fx: {}, set()),
    ("doc.addTransaction", "books", lambda fx: {
        "date": "2026-03-06", "title": "Cinema", "currency": "USD",
        "lines": [{"account": "Checking", "amount": "-9"}, {"account": "Food:Dining", "amount": "9"}]}, set()),
    ("doc.addTransaction, a trade", "books", lambda fx: {
        "date": "2026-03-06", "type": "Buy",
        "lines": [{"account": "Brokerage", "security": "ACME", "shares": "2", "price": "13", "distribution": 1}]},
     set()),
    ("doc.editLine", "books", lambda fx: {"transaction": fx["lunch"], "line": 0, "amount": "-14"}, set()),
    ("doc.register", "books", lambda fx: {"account": "Checking"}, set()),
    ("doc.register, an investment account", "books", lambda fx: {"account": "Brokerage"}, set()),
    ("doc.total", "books", lambda fx: {"account": "Checking", "currency": "USD", "from": "2026-03-01",
                                               "to": "2026-04-01"}, set()),
    ("doc.transport", "books", lambda fx: {"transaction": fx["lunch"], "line": 0}, set()),
    ("doc.hydrate", "books", lambda fx: {"account": "Savings", "data": fx["transported"]}, set()),
    ("web.sites", "books", lambda fx: {}, set()),
    ("doc.addReport", "books", lambda fx: {"name": "Worth", "type": 3, "currency": "USD", "option": 10,
                                           "today": "2026-03-15"}, set()),
    ("doc.report", "books", lambda fx: {"report": fx["report"], "today": "2026-03-15", "set": {"option": 4}}, set()),
    ("doc.reports", "books", lambda fx: {}, set()),
    ("doc.deleteReport", "books", lambda fx: {"report": fx["report"]}, set()),
    # -- report data
    ("report.transactions", "books", lambda fx: {"account": "Checking", "style": 0}, set()),
    ("report.netWorth", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "currency": "USD"}, set()),
    ("report.click", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "currency": "USD",
                                          "report": "netWorth", "clicks": [{"row": 1}]}, set()),
    # -- payee and debt reports
    ("report.payee", "books", lambda fx: {"start": "2026-01-01", "end": "2027-01-01"}, set()),
    ("report.liability", "books", lambda fx: {"start": "2026-01-01", "end": "2027-01-01"}, set()),
    ("report.click, payee", "books", lambda fx: {"report": "payee", "start": "2026-01-01", "end": "2027-01-01",
                                          "clicks": [{"row": 0}]}, set()),
    # -- income and expense report data
    ("report.incomeExpense", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01"}, set()),
    ("report.click, incomeExpense", "books", lambda fx: {"report": "incomeExpense", "start": "2026-01-01", "end": "2026-04-01",
                                          "clicks": [{"bar": 0}]}, set()),
]
# The report view, the report editor and the new-report assistant.
CASES += [
    ("report.view", "books", lambda fx: {"report": fx["report"], "now": "2026-03-15", "saves": 2, "prefChanges": 1},
     set()),
    ("report.edit", "books", lambda fx: {"report": fx["report"], "today": "2026-03-15", "end": "save",
                                         "steps": [{"check": ["Savings"]}, {"name": "Edited"}]}, set()),
    ("report.assistant", "books", lambda fx: {"today": "2026-03-15", "steps": [
        {"type": 3}, {"uncheck": ["Savings"]}, {}, {"name": "Made", "currency": "USD"}]}, set()),
]
# Expense timeline, category detail and forecast report data.
CASES += [
    ("report.timeline", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "includeScheduled": True,
                                             "clicks": [{"region": "expense_table_0", "column": 0, "row": 4}]}, set()),
    ("report.timeline, stored", "books", lambda fx: {"report": fx["report"], "today": "2026-03-15"}, set()),
    ("report.categoryDetail", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01",
                                                   "includeUncategorized": True}, set()),
    ("report.forecast", "books", lambda fx: {"start": "2026-03-01", "end": "2026-04-01", "includeScheduled": True,
                                             "clicks": [{"region": "line_graph", "line": 0, "point": 3}]}, set()),
]

# Budgets
CASES += [
    ("budget.create", "books", lambda fx: {"name": "Plan", "currency": "USD", "period": 2, "startDate": "2026-01-01",
                                           "items": [{"account": "Food:Dining", "expense": True, "paymentAmount": "5"}]},
     set()),
    ("budget.period", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00"}, set()),
    ("budget.fill", "books", lambda fx: {"budget": "Home", "startDate": "2026-03-01", "endDate": "2026-04-01"}, set()),
    ("budget.deleteItems", "books", lambda fx: {"budget": "Home", "items": fx["budgetItems"][:1]}, set()),
    ("budget.report", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00",
                                           "drill": [{"table": "expenses", "row": 0}]}, set()),
    ("budget.setup", "books", lambda fx: {"name": "Plan", "currency": "USD", "period": 2, "now": "2026-03-15T12:00:00",
                                          "steps": [{"untick": "Savings"}, "removeBudgetAccounts"]}, set()),
]

# Check printing: content, the set-up window and printing.
CASES += [
    ("check.content", "books", lambda fx: {"lineItems": [fx["lunchLine"]], "locale": "en_US", "timeZone": "UTC"},
     set()),
    ("check.setup", "books", lambda fx: {"account": "Checking", "steps": [{"checkStyle": 3}, {"save": True}]}, set()),
    ("check.print", "books", lambda fx: {"account": "Checking", "lineItems": [fx["lunchLine"]], "layout": None,
                                         "locale": "en_US", "timeZone": "UTC"}, set()),
]

# Investment reports and the overview of an investment account.
CASES += [
    ("report.investments", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "currency": "USD"}, set()),
    ("report.holdings", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "currency": "USD"}, set()),
    ("report.tax", "books", lambda fx: {"start": "2026-01-01", "end": "2026-04-01", "currency": "USD"}, set()),
    ("report.accountOverview", "books", lambda fx: {"account": "Brokerage", "now": "2026-03-15T12:00:00Z"}, set()),
]

# Setup assistants: the new-account assistant.
CASES += [
    ("newaccount.run", "books", lambda fx: {"name": "Fresh", "type": 0, "currency": "USD", "route": "notAtFI",
                                            "balance": "25.00", "date": "2026-03-01", "end": "done"},
     {"lastImportDate"}),
]

# The summary pane's totals and the net-worth chart.
CASES += [
    ("doc.summary", "books", lambda fx: {"currency": "USD", "now": "2026-03-15T12:00:00Z", "locale": "en_US",
                                         "timeZone": "UTC"}, set()),
    ("doc.netWorth", "books", lambda fx: {"currency": "USD", "now": "2026-03-15T12:00:00Z", "locale": "en_US",
                                          "timeZone": "UTC", "yValues": [2500]}, set()),
]

# Export: the assistant's writes and its steps' rules.
CASES += [
    ("export.qif", "books", lambda fx: {"accounts": ["Checking", "Savings"], "start": "2026-01-01", "end": "2027-01-01",
                                        "out": os.path.join(os.path.dirname(fx["qif"]), "Export.qif"),
                                        "locale": "en_US", "timeZone": "UTC"}, set()),
    ("export.txf", "books", lambda fx: {"year": 2026, "accounts": None, "categories": None, "today": "2027-02-01",
                                        "out": os.path.join(os.path.dirname(fx["qif"]), "Export.txf"),
                                        "locale": "en_US", "timeZone": "UTC", "allowMissingRates": False}, set()),
    ("export.steps", "books", lambda fx: {"type": "qif", "now": "2026-03-15", "ticks": [], "unticks": ["Savings"],
                                          "locale": "en_US", "timeZone": "UTC"}, set()),
]

# Budget sheets and editors
CASES += [
    ("budget.moveCash", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00",
                                             "from": {"grid": "income", "rows": [0]}, "to": {"grid": "expense", "row": 0},
                                             "amount": None}, set()),
    ("budget.fillSheet", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00", "end": "cancel"}, set()),
    ("budget.editBudget", "books", lambda fx: {"budget": "Home", "name": "House", "tick": ["Checking"], "end": "save"},
     set()),
    ("budget.editItem", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00", "item": fx["budgetItems"][0],
                                             "set": {"paymentAmount": "45"}, "end": "save"}, set()),
    ("budget.newItem", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00", "choose": "Food",
                                            "set": {"paymentAmount": "10"}, "end": "save"}, set()),
    ("budget.assistant", "books", lambda fx: {"now": "2026-03-15T12:00:00",
                                              "steps": [{"name": "Plan", "currency": "USD", "period": 2}, {"untick": []},
                                                        {"income": []}, {"expense": []}, "finish"]}, set()),
    ("budget.view", "books", lambda fx: {"budget": "Home", "now": "2026-03-15T12:00:00",
                                         "steps": [{"select": {"grid": "expense", "rows": [0]}}, "remove", "cancel",
                                                   {"go": -1}, {"tab": 2}]}, set()),
]


def package_digests(package):
    """Every file of the package folder by its relative path, as SHA-256."""
    digests = {}
    for root, _, files in os.walk(package):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                digests[os.path.relpath(path, package)] = hashlib.sha256(f.read()).hexdigest()
    return digests


def stored_ids(package):
    """The unique ids the document's files hold."""
    ids = set()
    for root, _, files in os.walk(package):
        for name in files:
            with open(os.path.join(root, name), "rb") as f:
                ids |= {m.upper() for m in UNIQUE_ID.findall(f.read().decode("latin-1"))}
    return ids


def comparable(answer, doc, known, dropped):
    """The answer as a twin must give it too: the document's own path and the
    ids the request made (new on each copy) named by their order of
    appearance, and the keys the case lets differ left out."""
    made = {}

    def text(value):
        value = value.replace(doc, "<document>")
        return UNIQUE_ID.sub(lambda m: m.group() if m.group().upper() in known
                             else made.setdefault(m.group().upper(), f"<made {len(made)}>"), value)

    def walk(value):
        if isinstance(value, dict):
            return {text(k): walk(v) for k, v in value.items() if k not in dropped}
        if isinstance(value, list):
            return [walk(v) for v in value]
        if isinstance(value, str):
            return text(value)
        return value

    return walk(answer)


def is_invalid_password(answer):
    error = answer.get("error", {})
    return not answer.get("ok") and (error.get("domain"), error.get("code")) == INVALID_PASSWORD


def check_cases(probe, check, folder):
    originals = {"books": os.path.join(folder, "Books.mirvodoc"), "empty": os.path.join(folder, "Empty.mirvodoc")}
    ids = build_books(probe, originals["books"])
    made, = ask(probe, [{"op": "doc.create", "path": originals["empty"], "password": None}])
    check("the empty document", made.get("ok"))
    qif = os.path.join(folder, "Household.qif")
    with open(qif, "w") as f:
        f.write(QIF)
    accounts_qif = os.path.join(folder, "Accounts.qif")
    with open(accounts_qif, "w") as f:
        f.write(ACCOUNTS_QIF)
    # What doc.hydrate pastes: a line the original hands over.
    transported, = ask(probe, [{"op": "doc.transport", "path": originals["books"], "transaction": ids["lunch"]}])
    check("the transfer to paste", transported.get("ok"))
    fx = {**ids, "qif": qif, "accountsQif": accounts_qif, "transported": transported.get("result", "")}

    protected = {}
    for kind, original in originals.items():
        protected[kind] = os.path.join(folder, "Protected " + os.path.basename(original))
        shutil.copytree(original, protected[kind])
        locked, = ask(probe, [{"op": "doc.setPassword", "path": protected[kind], "password": None, "new": SECRET}])
        check(f"{kind}: protected", locked.get("ok"))
    known = stored_ids(originals["books"])

    plain_requests, right_requests, refused_requests, guarded = [], [], [], []
    for index, (name, kind, build, dropped) in enumerate(CASES):
        plain = shutil.copytree(originals[kind], os.path.join(folder, f"{index} plain.mirvodoc"))
        right = shutil.copytree(protected[kind], os.path.join(folder, f"{index} right.mirvodoc"))
        wrong = shutil.copytree(protected[kind], os.path.join(folder, f"{index} refused.mirvodoc"))
        request = {"op": name.split(",")[0], **build(fx)}
        plain_requests.append({**request, "path": plain})
        right_requests.append({**request, "path": right, "password": SECRET})
        refused_requests += [{**request, "path": wrong, "password": "s3cret"},
                             {**request, "path": wrong, "password": None},
                             {**request, "path": wrong}]
        guarded.append((wrong, package_digests(wrong)))

    plain_answers = ask(probe, plain_requests)
    right_answers = ask(probe, right_requests)
    refused_answers = ask(probe, refused_requests)
    for index, (name, kind, build, dropped) in enumerate(CASES):
        plain, right = plain_answers[index], right_answers[index]
        check(f"{name}: the request is valid on an unprotected document", plain.get("ok"))
        check(f"{name}: opens with the right password", right.get("ok"))
        check(f"{name}: the same answer as unprotected",
              comparable(plain, plain_requests[index]["path"], known, dropped)
              == comparable(right, right_requests[index]["path"], known, dropped))
        refusals = refused_answers[3 * index:3 * index + 3]
        check(f"{name}: a wrong password is refused", is_invalid_password(refusals[0]))
        check(f"{name}: a null password is refused", is_invalid_password(refusals[1]))
        check(f"{name}: no password is refused", is_invalid_password(refusals[2]))
        wrong, before = guarded[index]
        check(f"{name}: a refused open leaves every file as it was", package_digests(wrong) == before)


def check_every_opening_op_listed(probe, check, folder):
    """Each op the probe knows, asked with nothing but the path of a protected
    document: one that opens it before reading anything else must be in the
    table above. Those that read other fields first are not caught here."""
    listed = subprocess.run([probe, "--list"], stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode().split()
    doc = os.path.join(folder, "Swept.mirvodoc")
    made, = ask(probe, [{"op": "doc.create", "path": doc, "password": SECRET}])
    check("sweep: setup", made.get("ok"))
    before = package_digests(doc)
    answers = ask(probe, [{"op": op, "path": doc} for op in listed])
    tabled = {name.split(",")[0] for name, *_ in CASES}
    for op, answer in zip(listed, answers):
        if is_invalid_password(answer):
            check(f"{op} opens documents and is in the table", op in tabled)
    check("sweep: the protected document is as it was", package_digests(doc) == before)


def check_malformed_password(probe, check, folder):
    doc = os.path.join(folder, "Malformed.mirvodoc")
    setup, portfolio, register = ask(probe, [
        {"op": "doc.create", "path": doc, "password": SECRET},
        {"op": "doc.portfolio", "path": doc, "account": "Brokerage", "password": 7},
        {"op": "doc.register", "path": doc, "account": "Checking", "password": ["s3cret"]},
    ])
    check("malformed: setup", setup.get("ok"))
    for name, answer in (("doc.portfolio", portfolio), ("doc.register", register)):
        check(f"{name}: a password that is no string is a malformed request",
              not answer.get("ok") and answer.get("error", {}).get("domain") == "MirvoProbe"
              and answer["error"].get("code") == 1)


# Document migration: the repairs after a conversion and the numbered repairs at open.
CASES += [
    ("migration.fixupData", "books", lambda fx: {}, set()),
    ("doc.fixupDatabase", "books", lambda fx: {}, set()),
]


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        check_cases(probe, check, folder)
        check_every_opening_op_listed(probe, check, folder)
        check_malformed_password(probe, check, folder)
    return check.report("document password ops")


if __name__ == "__main__":
    sys.exit(main())
