#!/usr/bin/env python3
"""A QIF file of several accounts through the Import… road and its tabbed
review, on real documents, with the household book of 2,000 transactions.
Run as: import_file_ops_test.py <probe> <gen_household.py>."""
import json
import os
from decimal import Decimal
import subprocess
import sys
import tempfile

from probe_client import Checks, run

ACCOUNTS = [("Checking", 0), ("Savings", 1), ("Visa", 2), ("Wallet", 9)]


def make_document(probe, doc, accounts):
    answers = run(probe, [{"op": "doc.create", "path": doc, "password": None}] + [
        {"op": "doc.addAccount", "path": doc, "name": name, "type": kind, "currency": "USD"}
        for name, kind in accounts])
    return all(a.get("ok") for a in answers)


def balances(probe, doc):
    answer, = run(probe, [{"op": "doc.accounts", "path": doc}])
    return {a["fullName"]: Decimal(a["totalBalance"]) for a in answer.get("result", []) if a.get("role") == 1}


def categories(probe, doc):
    answer, = run(probe, [{"op": "doc.accounts", "path": doc}])
    return sorted(a["fullName"] for a in answer.get("result", []) if a.get("role") == 2)


def import_file(probe, doc, qif, finish, **more):
    answer, = run(probe, [dict({"op": "import.file", "path": doc, "file": qif, "finish": finish,
                                "locale": "en_US", "timeZone": "UTC"}, **more)], timeout=600)
    return answer


def transfer_legs_to(qif, account):
    """The amounts booked to `account` by transfers of the file's other
    registers, from the account's side."""
    total, current, amount, category = Decimal(0), None, None, None
    with open(qif) as f:
        for line in f.read().splitlines():
            if line.startswith("N") and current == "account":
                name = line[1:]
            elif line == "!Account":
                current = "account"
            elif line.startswith("!Type:"):
                current = name
            elif line.startswith("T") and current not in ("account", None):
                amount = Decimal(line[1:].replace(",", ""))
            elif line.startswith("L"):
                category = line[1:]
            elif line == "^":
                if current not in ("account", None) and current != account and category == f"[{account}]":
                    total -= amount
                amount, category = None, None
    return total


def main():
    probe, generator = sys.argv[1], sys.argv[2]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        book = os.path.join(folder, "book")
        subprocess.run([sys.executable, generator, "2000", book], check=True)
        qif = os.path.join(book, "household.qif")
        with open(os.path.join(book, "expected.json")) as f:
            expected = json.load(f)
        expected["balances"] = {name: Decimal(amount) for name, amount in expected["balances"].items()}
        leaf_categories = set(expected["categories"])
        zero = {name: Decimal(0) for name, _ in ACCOUNTS}

        # The four accounts: a tab each, every balance right after importing every tab.
        doc = os.path.join(folder, "Household.mirvodoc")
        check("document made", make_document(probe, doc, ACCOUNTS))
        first = import_file(probe, doc, qif, "import")
        check("first import answered", first.get("ok"))
        reviews = first.get("result", {}).get("reviews", [])
        check("one review per register, each for its account",
              sorted((r["label"], r["account"]) for r in reviews) == sorted((n, n) for n, _ in ACCOUNTS))
        check("every pending item ticked and imported",
              all(r["pending"] > 0 and r["pending"] == r["ticked"] == r["imported"] for r in reviews))
        # The file writes each transfer in both its registers; the clean-up
        # leaves one leg, so the book's transactions are pending once each.
        check("each transaction pending once", sum(r["pending"] for r in reviews) == expected["transactions"])
        check("one save per tab", first.get("result", {}).get("saves") == len(ACCOUNTS))
        check("every balance as the book says", balances(probe, doc) == expected["balances"])
        made = categories(probe, doc)
        check("each category made once", leaf_categories <= set(made)
              and all(name in leaf_categories or any(c.startswith(name + ":") for c in leaf_categories)
                      for name in made))

        # The same file again: everything is there already.
        again = import_file(probe, doc, qif, "import")
        check("second import answered", again.get("ok"))
        second = again.get("result", {}).get("reviews", [])
        check("the same reviews", [(r["label"], r["pending"]) for r in second]
              == [(r["label"], r["pending"]) for r in reviews])
        check("every pending item matched, nothing ticked or imported",
              all(r["ticked"] == 0 and r["imported"] == 0 for r in second))
        check("balances unchanged", balances(probe, doc) == expected["balances"])

        # Cancelling every tab changes nothing.
        fresh = os.path.join(folder, "Fresh.mirvodoc")
        check("fresh document made", make_document(probe, fresh, ACCOUNTS))
        cancelled = import_file(probe, fresh, qif, "cancel")
        check("cancel answered", cancelled.get("ok"))
        check("cancel imports and saves nothing",
              cancelled.get("result", {}).get("saves") == 0
              and all(r["imported"] == 0 for r in cancelled.get("result", {}).get("reviews", [])))
        check("cancel leaves the balances", balances(probe, fresh) == zero)

        # Names are matched ignoring case; a register whose account the
        # document lacks waits, named by the file's account, and the others
        # still get theirs. Their transfers to the wallet stay transfers:
        # the wallet is made as an account, never as a category.
        partial = os.path.join(folder, "Partial.mirvodoc")
        check("partial document made", make_document(probe, partial, [("CHECKING", 0), ("savings", 1), ("Visa", 2)]))
        answer = import_file(probe, partial, qif, "import")
        check("partial import answered", answer.get("ok"))
        waiting = [r for r in answer.get("result", {}).get("reviews", []) if r["account"] is None]
        check("the wallet's review waits under the file's account",
              [(r["label"], r["pending"], r["imported"]) for r in waiting] == [("Wallet", 0, 0)])
        others = {"CHECKING": expected["balances"]["Checking"], "savings": expected["balances"]["Savings"],
                  "Visa": expected["balances"]["Visa"]}
        if transfer_legs_to(qif, "Wallet"):
            others["Wallet"] = transfer_legs_to(qif, "Wallet")
        check("the other accounts by their own spelling, a wallet only holding the transfers to it",
              balances(probe, partial) == others)
        check("no category of an account's name", "Wallet" not in categories(probe, partial))

        # A file of one register keeps the one review: with no account
        # selected, for the document's account the file names; with one
        # selected, for that one.
        single = os.path.join(folder, "single.qif")
        with open(single, "w") as f:
            f.write("!Account\nNSavings\nTBank\n^\n!Type:Bank\nD01/25/2006\nT10.00\nPBank\nLInterest\n^\n")
        answer = import_file(probe, fresh, single, "import")
        check("one register: one review for the account it names",
              answer.get("result", {}).get("reviews") == [
                  {"label": "Savings", "account": "Savings", "pending": 1, "ticked": 1, "imported": 1, "refusal": None}])
        unnamed = os.path.join(folder, "unnamed.qif")
        with open(unnamed, "w") as f:
            f.write("!Type:Bank\nD01/26/2006\nT-4.00\nPBakery\nLGroceries\n^\n")
        answer = import_file(probe, fresh, unnamed, "import", account="Visa")
        check("a file naming no account goes to the selected one",
              [(r["account"], r["imported"]) for r in answer.get("result", {}).get("reviews", [])] == [("Visa", 1)])
        zero["Savings"] += Decimal("10.00")
        zero["Visa"] += Decimal("-4.00")

        # One-line bank text takes the same road: one review for the selected
        # account. A CSV file waits on its column sheet, which only its
        # window answers.
        bank_text = os.path.join(folder, "releve.tcf")
        with open(bank_text, "w", encoding="utf-8") as f:
            f.write("Date\tLibell\u00e9\tRef\tCat\u00e9gorie\tNote\tType\tMontant\r\n"
                    "27/01/06\tMarch\u00e9\t\tGroceries\t\tPr\u00e9l\u00e8vement\t-12,50\r\n")
        answer = import_file(probe, fresh, bank_text, "import", account="Visa")
        check("bank text: one review for the selected account",
              [(r["label"], r["account"], r["pending"], r["imported"])
               for r in answer.get("result", {}).get("reviews", [])] == [("Visa", "Visa", 1, 1)])
        zero["Visa"] += Decimal("-12.50")
        # A statement file of one account is reviewed as its download is.
        statement = os.path.join(folder, "statement.qfx")
        with open(statement, "w") as f:
            f.write("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\n"
                    "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20060131120000"
                    "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0"
                    "<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248<ACCTID>0001"
                    "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20060101<DTEND>20060131\n"
                    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20060128<TRNAMT>-3.25<FITID>1<NAME>Baker</STMTTRN>\n"
                    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20060129<TRNAMT>-1.75<FITID>2<NAME>Kiosk</STMTTRN>\n"
                    "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20060131</LEDGERBAL></STMTRS></STMTTRNRS>"
                    "</BANKMSGSRSV1>\n</OFX>\n")
        answer = import_file(probe, fresh, statement, "import", account="Visa")
        check("a statement of one account: one review for the selected account",
              [(r["label"], r["account"], r["pending"], r["imported"])
               for r in answer.get("result", {}).get("reviews", [])] == [("Visa", "Visa", 2, 2)])
        zero["Visa"] += Decimal("-5.00")
        not_ofx = os.path.join(folder, "notes.ofx")
        with open(not_ofx, "w") as f:
            f.write("just some notes\n")
        answer = import_file(probe, fresh, not_ofx, "import", account="Visa")
        check("a statement file without a statement: its alert, no review", answer.get("ok")
              and answer["result"]["alert"] == "The file could not be imported." and answer["result"]["reviews"] == [])
        # A CSV file takes its column sheet's answer; dates that tell no
        # format wait on the date chooser, whose answer reads them.
        columns = os.path.join(folder, "columns.csv")
        with open(columns, "w") as f:
            f.write("01/27/2006,Kiosk,-1.00\n01/28/2006,Bakery,-2.00\n")
        answer = import_file(probe, fresh, columns, "import", account="Visa")
        check("a CSV file without its columns is an error", not answer.get("ok") and answer.get("error"))
        answer = import_file(probe, fresh, columns, "import", account="Visa", columns=[1, 2, 5])
        check("a CSV file with its columns: one review for the selected account",
              [(r["label"], r["account"], r["pending"], r["imported"])
               for r in answer.get("result", {}).get("reviews", [])] == [("Visa", "Visa", 2, 2)])
        zero["Visa"] += Decimal("-3.00")
        undecided = os.path.join(folder, "undecided.csv")
        with open(undecided, "w") as f:
            f.write("03/04/06,Kiosk,-4.00\n")
        asked = import_file(probe, fresh, undecided, "import", account="Visa", columns=[1, 2, 5])
        check("the date chooser shows the column's last date", asked.get("ok")
              and asked["result"]["dateSheet"] == {"exampleDate": "03/04/06"} and asked["result"]["reviews"] == [])
        answered = import_file(probe, fresh, undecided, "import", account="Visa", columns=[1, 2, 5],
                               dateFormat="dd/MM/yy")
        check("the chooser's answer reads the dates", answered.get("ok")
              and [(r["account"], r["imported"]) for r in answered["result"]["reviews"]] == [("Visa", 1)])
        zero["Visa"] += Decimal("-4.00")
        # A header and a footer are no transactions: left out by their lines;
        # a file of only its header imports nothing and says so.
        framed = os.path.join(folder, "framed.csv")
        with open(framed, "w") as f:
            f.write("Date,Payee,Amount\n02/13/2006,Newsstand,-1.25\n02/14/2006,Stall,n/a\nTotal,,-1.25\n")
        answer = import_file(probe, fresh, framed, "import", account="Visa", columns=[1, 2, 5])
        check("a framed CSV file: its one transaction, the rest left out", answer.get("ok")
              and [(r["pending"], r["imported"]) for r in answer["result"]["reviews"]] == [(1, 1)]
              and [(p["line"], p["code"], p["text"]) for p in answer["result"]["leftOut"]]
              == [(1, "date", "Date"), (3, "amount", "n/a"), (4, "date", "Total")])
        zero["Visa"] += Decimal("-1.25")
        header = os.path.join(folder, "header.csv")
        with open(header, "w") as f:
            f.write("Date,Payee,Amount\n")
        answer = import_file(probe, fresh, header, "import", account="Visa", columns=[1, 2, 5])
        check("a CSV file of only its header: its sentence, no review", answer.get("ok")
              and answer["result"]["alert"] == "\u201cheader.csv\u201d holds no transactions to import."
              and answer["result"]["reviews"] == [] and len(answer["result"]["leftOut"]) == 1)
        bad_codes, = run(probe, [{"op": "import.file", "path": fresh, "file": columns, "finish": "import",
                                   "columns": "date"}])
        check("columns that are no codes are an error", not bad_codes.get("ok") and bad_codes.get("error"))

        # What the window says instead of a review.
        photo = os.path.join(folder, "photo.qif")
        with open(photo, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15")
        memorized = os.path.join(folder, "memorized.qif")
        with open(memorized, "w") as f:
            f.write("!Type:Memorized\nKC\nT-12.00\nPRent\n^\n")
        for name, path, alert in [("a picture", photo, "\u201cphoto.qif\u201d is not a QIF file."),
                                  ("a list of memorized items", memorized,
                                   "\u201cmemorized.qif\u201d holds no transactions to import.")]:
            answer = import_file(probe, fresh, path, "import")
            check(f"{name}: one sentence, no review", answer.get("ok")
                  and answer["result"]["alert"] == alert and answer["result"]["reviews"] == [])

        # Dates that do not tell their format: the date sheet, then its answer.
        ambiguous = os.path.join(folder, "ambiguous.qif")
        with open(ambiguous, "w") as f:
            f.write("!Type:Bank\nD03/04/05\nT-2.00\nPKiosk\nLGroceries\n^\n")
        asked = import_file(probe, fresh, ambiguous, "import", account="Visa")
        check("the date sheet shows the file's date",
              asked.get("ok") and asked["result"]["dateSheet"] == {"exampleDate": "03/04/05"}
              and asked["result"]["reviews"] == [])
        answered = import_file(probe, fresh, ambiguous, "import", account="Visa", dateFormat="dd/MM/yy")
        check("its answer reads the dates", answered.get("ok")
              and [(r["account"], r["imported"]) for r in answered["result"]["reviews"]] == [("Visa", 1)])
        zero["Visa"] += Decimal("-2.00")

        # Bad requests change nothing.
        for name, request in [
            ("a missing file", {"file": os.path.join(folder, "gone.qif"), "finish": "import"}),
            ("not a QIF file", {"file": os.path.join(book, "household.ledger"), "finish": "import"}),
            ("an unknown finish", {"file": qif, "finish": "later"}),
        ]:
            bad, = run(probe, [dict({"op": "import.file", "path": fresh}, **request)])
            check(f"{name} is an error", not bad.get("ok") and bad.get("error"))
        check("bad requests leave the balances", balances(probe, fresh) == zero)

    return check.report("import.file")


if __name__ == "__main__":
    sys.exit(main())
