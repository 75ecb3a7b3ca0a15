#!/usr/bin/env python3
"""The export ops on real documents: each QIF file read back by Debian's
Finance::QIF (through qif_read_back.pl) transaction for transaction, the
household book imported, exported and read back whole, the TXF records and
their missing rates, the steps' rules and the securities page.
Run as: export_ops_test.py <probe> <gen_household.py>."""
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask

HERE = os.path.dirname(os.path.abspath(__file__))
EVIL = "Evil\nT-99999\n^"


def read_back(path):
    """The records Finance::QIF finds in the file."""
    done = subprocess.run(["perl", os.path.join(HERE, "qif_read_back.pl"), path], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True, timeout=600)
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def amount(text):
    return Decimal(text.replace(",", "")) if text else None


def build_book(probe, doc):
    answers = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
        {"op": "doc.addAccount", "path": doc, "name": "Euros", "type": 0, "currency": "EUR"},
        {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Salary", "debit": False, "taxCode": "521", "taxable": True},
        {"op": "doc.addCategory", "path": doc, "fullName": "Charity", "debit": True, "taxCode": "280"},
        {"op": "doc.addSecurity", "path": doc, "name": "Acme Corp", "symbol": "ACME", "currency": "USD"},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-01", "title": "Employer", "currency": "USD",
         "checkNumber": 101, "note": "March", "lines": [{"account": "Checking", "amount": "2000", "cleared": True},
                                                        {"account": "Salary", "amount": "-2000"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-02", "title": "Lunch", "currency": "USD",
         "lines": [{"account": "Checking", "amount": "-1012.50"},
                   {"account": "Food:Dining", "amount": "12.50", "memo": "noodles"},
                   {"account": "Savings", "amount": "1000", "memo": "saved"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-03-03", "title": EVIL, "currency": "USD",
         "lines": [{"account": "Checking", "amount": "-10", "cleared": False}, {"account": "Charity", "amount": "10"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-01-05", "type": "Buy",
         "lines": [{"account": "Brokerage", "security": "ACME", "shares": "10.1234", "price": "12.34567",
                    "distribution": 1}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2025-01-01", "type": "Sell",
         "lines": [{"account": "Brokerage", "security": "ACME", "shares": "-4", "price": "15", "distribution": 1}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2024-06-01", "title": "Bonus", "currency": "EUR",
         "lines": [{"account": "Euros", "amount": "100"}, {"account": "Salary", "amount": "-100"}]},
    ])
    failed = [a for a in answers if not a.get("ok")]
    if failed:
        raise AssertionError(f"the book could not be made: {failed}")


def check_qif(probe, check, folder, doc):
    out = os.path.join(folder, "a.qif")
    answer, = ask(probe, [{"op": "export.qif", "path": doc, "accounts": ["Checking", "Savings", "Brokerage"],
                           "start": "2024-01-01", "end": "2026-01-01", "out": out, "locale": "en_US",
                           "timeZone": "UTC"}])
    check("qif: written", answer.get("ok") and answer["result"]["bytes"] == os.path.getsize(out))
    with open(out, "rb") as f:
        data = f.read()
    check("qif: line feeds only, no blank line", b"\r" not in data and b"\n\n" not in data and data.endswith(b"^\n"))
    records = read_back(out)
    by_header = {}
    for r in records:
        by_header.setdefault(r["header"], []).append(r)
    check("qif: the account list and each register's account", [a["name"] for a in by_header["Account"]]
          == ["Checking", "Savings", "Brokerage", "Checking", "Savings", "Brokerage"])
    check("qif: every active category whatever was chosen",
          [c["name"] for c in by_header["Type:Cat"]] == ["Charity", "Food", "Food:Dining", "Salary"])
    salary = by_header["Type:Cat"][3]
    check("qif: income, taxable, tax code", "income" in salary and "tax" in salary and salary.get("schedule") == "521")

    def cash(r):
        return (r["date"], r.get("payee"), r.get("memo"), r.get("number"), r.get("status"), amount(r["transaction"]),
                r.get("category"),
                [(s["category"], s["memo"], amount(s["amount"])) for s in r.get("splits", [])])

    bank = [cash(r) for r in by_header["Type:Bank"]]
    check("qif: the cash entries as booked", bank == [
        ("3/1/24", "Employer", "March", "101", "X", Decimal("2000"), "Salary", []),
        ("3/2/24", "Lunch", "", None, None, Decimal("-1012.5"), None,
         [("Food:Dining", "noodles", Decimal("-12.5")), ("[Savings]", "saved", Decimal("-1000"))]),
        ("3/3/24", "Evil T-99999 ^", "", None, None, Decimal("-10"), "Charity", []),
        ("3/2/24", "Lunch", "", None, None, Decimal("1000"), None,
         [("[Checking]", "", Decimal("1012.5")), ("Food:Dining", "noodles", Decimal("-12.5"))]),
    ])
    invest = [(r["date"], r["action"], r["security"], amount(r.get("price")), amount(r.get("quantity")),
               amount(r.get("transaction"))) for r in by_header["Type:Invst"]]
    check("qif: investment entries keep every digit", invest == [
        ("1/5/24", "Buy", "Acme Corp", Decimal("12.34567"), Decimal("10.1234"), Decimal("124.98")),
        ("1/1/25", "Sell", "Acme Corp", Decimal("15"), Decimal("-4"), Decimal("-60")),
    ])
    check("qif: the securities of the last account's currency",
          [(s["security"], s["symbol"]) for s in by_header["Type:Security"]] == [("Acme Corp", "ACME")])

    # A German user: dates and numbers in that locale's styles.
    german = os.path.join(folder, "de.qif")
    answer, = ask(probe, [{"op": "export.qif", "path": doc, "accounts": ["Checking"], "start": "2024-01-01",
                           "end": "2026-01-01", "out": german, "locale": "de_DE", "timeZone": "UTC"}])
    with open(german, encoding="utf-8") as f:
        text = f.read()
    check("qif: de_DE styles", answer.get("ok") and "D01.03.24\n" in text and "T2.000,\n" in text
          and "T-1.012,5\n" in text)

    # A target that is a folder: the save's error, nothing left behind.
    taken = os.path.join(folder, "taken.qif")
    os.mkdir(taken)
    before = sorted(os.listdir(folder))
    answer, = ask(probe, [{"op": "export.qif", "path": doc, "accounts": ["Checking"], "out": taken}])
    check("qif: a folder as target is an error", not answer.get("ok")
          and answer["error"]["domain"] == "QVTExportErrorDomain")
    check("qif: nothing left behind", sorted(os.listdir(folder)) == before and os.listdir(taken) == [])
    answer, = ask(probe, [{"op": "export.qif", "path": doc, "accounts": ["Nowhere"], "out": out}])
    check("qif: an unknown account is a malformed request", not answer.get("ok") and answer["error"]["code"] == 1
          and answer["error"]["domain"] == "MirvoProbe")


def check_txf(probe, check, folder, doc, usd_only):
    out = os.path.join(folder, "a.txf")
    refused, allowed = ask(probe, [
        {"op": "export.txf", "path": doc, "year": 2024, "accounts": None, "categories": None, "out": out,
         "today": "2025-02-01", "locale": "en_US", "timeZone": "UTC", "allowMissingRates": False},
        {"op": "export.txf", "path": doc, "year": 2024, "accounts": None, "categories": None, "out": out,
         "today": "2025-02-01", "locale": "en_US", "timeZone": "UTC", "allowMissingRates": True},
    ])
    check("txf: a missing rate is refused", not refused.get("ok")
          and (refused["error"]["domain"], refused["error"]["code"]) == ("QVTExportErrorDomain", 1)
          and "EUR" in refused["error"]["message"])
    check("txf: written when allowed, the pair named", allowed.get("ok")
          and allowed["result"]["missingRates"] == [["EUR", "USD"]] and allowed["result"]["bytes"] == os.path.getsize(out))
    with open(out, encoding="utf-8") as f:
        text = f.read()
    check("txf: header once, records and the summary", text == (
        "V041\nAMirvo\nD2/1/25\n^\n"
        "TD\nN280\nC1\nL1\n$-10\nX3/3/24 Evil T-99999 ^\n^\n"
        "TS\nN280\nC1\nL1\n$-10\n^\n"
        "TD\nN521\nC1\nL1\n$2000\nX3/1/24 Employer\n^\n"
        "TD\nN521\nC1\nL1\n$100\nX6/1/24 Bonus\n^\n"
        "TS\nN521\nC1\nL1\n$2100\n^\n"))

    # The sale at midnight on 1 January 2025 is 2025's, and only 2025's.
    gains = os.path.join(folder, "gains.txf")
    y2024, y2025 = ask(probe, [
        {"op": "export.txf", "path": doc, "year": year, "accounts": ["Brokerage"], "categories": [], "out": gains + str(year),
         "today": "2025-02-01", "locale": "en_US", "timeZone": "UTC"} for year in (2024, 2025)])
    texts = {}
    for year in (2024, 2025):
        with open(gains + str(year), encoding="utf-8") as f:
            texts[year] = f.read()
    check("txf: the midnight sale in its year only", y2024.get("ok") and y2025.get("ok")
          and "N321" not in texts[2024] and texts[2025].endswith(
              "TD\nN321\nC1\nL1\nP4 Acme Corp\nD1/5/24\nD1/1/25\n$49\n$60\n^\n"))

    # No currency for the locale's code: the display currency, not unconverted amounts.
    german = os.path.join(folder, "de.txf")
    answer, = ask(probe, [{"op": "export.txf", "path": usd_only, "year": 2024, "out": german, "today": "2025-02-01",
                           "locale": "de_DE", "timeZone": "UTC"}])
    with open(german, encoding="utf-8") as f:
        text = f.read()
    check("txf: de_DE on a dollar book", answer.get("ok") and answer["result"]["missingRates"] == []
          and "TS\nN521\nC1\nL1\n$500\n^\n" in text and "D01.02.25\n" in text)
    check("txf: a missing year is malformed", not ask(probe, [{"op": "export.txf", "path": doc, "out": out}])[0].get("ok"))


def check_steps(probe, check, doc):
    qif, txf, early = ask(probe, [
        {"op": "export.steps", "path": doc, "type": "qif", "now": "2025-02-01", "ticks": ["Euros"],
         "unticks": ["Savings"], "locale": "en_US", "timeZone": "UTC"},
        {"op": "export.steps", "path": doc, "type": "txf", "now": "2026-02-01", "ticks": [], "unticks": [],
         "locale": "en_US", "timeZone": "UTC"},
        {"op": "export.steps", "path": doc, "type": "txf", "now": "2025-01-04", "locale": "en_US", "timeZone": "UTC"},
    ])
    q, t = qif.get("result", {}), txf.get("result", {})
    check("steps: the QIF description", q.get("description")
          == "Commonly used to transfer financial information between financial apps.")
    check("steps: QIF ticks one currency, the euro row disabled, a tick on it refused",
          q.get("accounts") == [{"name": "Brokerage", "ticked": True, "enabled": True},
                                {"name": "Checking", "ticked": True, "enabled": True},
                                {"name": "Euros", "ticked": False, "enabled": False},
                                {"name": "Savings", "ticked": False, "enabled": True}])
    check("steps: QIF dates from the first transaction to now",
          (q.get("start"), q.get("end")) == ("2024-01-05T00:00:00+00:00", "2025-02-01T00:00:00+00:00"))
    check("steps: the TXF description", t.get("description")
          == "Used to transfer tax-related information to programs like TurboTax(c).")
    check("steps: TXF ticks any mix", all(a["ticked"] and a["enabled"] for a in t.get("accounts", [])))
    check("steps: TXF lists the tax categories, all ticked",
          t.get("categories") == [{"fullName": "Charity", "ticked": True}, {"fullName": "Salary", "ticked": True}])
    check("steps: tax years and the first one's period", t.get("taxYears") == [2024, 2025, 2026]
          and (t.get("start"), t.get("end")) == ("2024-01-01T00:00:00+00:00", "2025-01-01T00:00:00+00:00"))
    check("steps: before the anniversary the current year is missing", early.get("result", {}).get("taxYears") == [2024])


def check_page(probe, check):
    hostile = '"</script><script>alert(1)</script>'
    answer, = ask(probe, [{"op": "export.html", "title": hostile, "defaults": {"showName": True, "includeIndices": 1,
                                                                              "includeChange": True},
                           "securities": [{"symbol": "MSFT", "name": "Micro</script>", "isIndex": 0, "type": 1},
                                          {"symbol": "^DJI", "name": "Dow", "isIndex": 1, "type": 0},
                                          {"symbol": "AAPL", "name": "Apple", "isIndex": 0, "type": 1}],
                           "sort": ["symbol"], "filter": "type != 6 AND isIndex == 0", "template": None}])
    check("page: answered", answer.get("ok"))
    html = answer.get("result", {}).get("html", "")
    script = html[html.find("var pageTitle = "):html.find("var displayParams")]
    check("page: no script end inside the script", "</script" not in script.lower() and "<" not in script)
    literal = script[len("var pageTitle = "):script.find(";\n")]
    check("page: the title decodes back", json.loads(literal) == hostile)
    check("page: sorted, filtered, the index at the end",
          re.findall(r'stocks\[(\d+)\] = \{symbol:"([^"]*)"', html) == [("0", "AAPL"), ("1", "MSFT"), ("2", "^DJI")])
    check("page: the columns", 'var displayParams = new Array("coName","quote","c1");' in html)
    path = answer.get("result", {}).get("fullSavePath", "")
    check("page: proposed in a private folder", path.endswith("/index.html")
          and (os.stat(os.path.dirname(path)).st_mode & 0o777) == 0o700)
    plain, = ask(probe, [{"op": "export.html", "securities": [], "template": "[/*Replace With Dynamic Code*/]",
                          "defaults": {"pageTitle": "Ours"}}])
    check("page: empty, the default title, any letter case", plain.get("result", {}).get("html") ==
          '[var pageTitle = "Ours";\nvar stocks = new Array();\n\n\n\nvar displayParams = new Array("symbol","quote");\n\n\n]')


def check_malformed(probe, check, folder, doc):
    """Requests that cannot be answered: a malformed-request error, nothing written."""
    out = os.path.join(folder, "never.qif")
    cases = [
        ("steps: an unknown type", {"op": "export.steps", "path": doc, "type": "csv"}),
        ("steps: a year not offered", {"op": "export.steps", "path": doc, "type": "txf", "now": "2025-01-04", "year": 1999}),
        ("steps: an account not listed", {"op": "export.steps", "path": doc, "type": "qif", "ticks": ["Nowhere"]}),
        ("steps: an unknown time zone", {"op": "export.steps", "path": doc, "type": "qif", "timeZone": "Mars/Olympus"}),
        ("qif: no out", {"op": "export.qif", "path": doc, "accounts": ["Checking"]}),
        ("qif: a bad date", {"op": "export.qif", "path": doc, "accounts": ["Checking"], "start": "soon", "out": out}),
        ("qif: accounts not a list", {"op": "export.qif", "path": doc, "accounts": "Checking", "out": out}),
        ("txf: an unknown category", {"op": "export.txf", "path": doc, "year": 2024, "categories": ["Nowhere"], "out": out}),
        ("txf: the flag not a boolean", {"op": "export.txf", "path": doc, "year": 2024, "out": out, "allowMissingRates": 1}),
        ("html: a filter that is no predicate", {"op": "export.html", "securities": [], "filter": "type ==== 6"}),
        ("html: securities not objects", {"op": "export.html", "securities": ["ACME"]}),
        ("html: a sort that is no key", {"op": "export.html", "securities": [], "sort": [7]}),
    ]
    answers = ask(probe, [request for _, request in cases])
    for (name, _), answer in zip(cases, answers):
        check(name, not answer.get("ok") and answer.get("error", {}).get("domain") == "MirvoProbe"
              and answer["error"].get("code") == 1)
    check("malformed: nothing written", not os.path.exists(out))


def check_household(probe, check, folder, generator):
    book = os.path.join(folder, "household")
    subprocess.run([sys.executable, generator, "2000", book], check=True)
    with open(os.path.join(book, "expected.json")) as f:
        expected = json.load(f)
    doc = os.path.join(folder, "Household.mirvodoc")
    accounts = [("Checking", 0), ("Savings", 1), ("Visa", 2), ("Wallet", 9)]
    made = ask(probe, [{"op": "doc.create", "path": doc, "password": None}]
               + [{"op": "doc.addAccount", "path": doc, "name": n, "type": t, "currency": "USD"} for n, t in accounts])
    check("household: made", all(a.get("ok") for a in made))
    imported, = ask(probe, [{"op": "import.file", "path": doc, "file": os.path.join(book, "household.qif"),
                             "finish": "import", "locale": "en_US", "timeZone": "UTC"}], timeout=600)
    check("household: imported", imported.get("ok"))
    out = os.path.join(folder, "household-export.qif")
    answer, = ask(probe, [{"op": "export.qif", "path": doc, "accounts": [n for n, _ in accounts], "start": "1990-01-01",
                           "end": "2100-01-01", "out": out, "locale": "en_US", "timeZone": "UTC"}], timeout=600)
    check("household: exported", answer.get("ok"))
    balances, categories, entries, transfers = {}, {}, 0, 0
    register = None
    for r in read_back(out):
        if r["header"] == "Account":
            register = r["name"]
            continue
        if r["header"] not in ("Type:Bank", "Type:CCard", "Type:Cash"):
            continue
        entries += 1
        balances[register] = balances.get(register, Decimal(0)) + amount(r["transaction"])
        legs = [(s["category"], amount(s["amount"])) for s in r.get("splits", [])] or [(r.get("category", ""), amount(r["transaction"]))]
        for target, value in legs:
            if target.startswith("["):
                transfers += 1
            else:
                categories[target] = categories.get(target, Decimal(0)) + value
    check("household: every register's balance", balances == {k: Decimal(v) for k, v in expected["balances"].items()})
    check("household: every category's total", {k: v for k, v in categories.items() if v}
          == {k: Decimal(v) for k, v in expected["categories"].items()})
    # A transfer is written in both its registers.
    check("household: every transaction, transfers in both registers", entries - transfers // 2 == expected["transactions"])


def main():
    probe, generator = sys.argv[1], sys.argv[2]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Books.mirvodoc")
        build_book(probe, doc)
        usd_only = os.path.join(folder, "Dollars.mirvodoc")
        made = ask(probe, [
            {"op": "doc.create", "path": usd_only, "password": None},
            {"op": "doc.addAccount", "path": usd_only, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": usd_only, "fullName": "Salary", "debit": False, "taxCode": "521"},
            {"op": "doc.addTransaction", "path": usd_only, "date": "2024-05-01", "title": "Pay", "currency": "USD",
             "lines": [{"account": "Checking", "amount": "500"}, {"account": "Salary", "amount": "-500"}]}])
        check("the dollar book", all(a.get("ok") for a in made))
        before = ask(probe, [{"op": "doc.dump", "path": doc}])[0]
        check_qif(probe, check, folder, doc)
        check_txf(probe, check, folder, doc, usd_only)
        check_steps(probe, check, doc)
        check("no export changes the document", ask(probe, [{"op": "doc.dump", "path": doc}])[0] == before)
        check_page(probe, check)
        check_malformed(probe, check, folder, doc)
        check_household(probe, check, folder, generator)
    return check.report("export ops")


if __name__ == "__main__":
    sys.exit(main())
