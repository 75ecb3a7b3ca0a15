#!/usr/bin/env python3
"""The transaction list through the probe, as a report's drill-down opens it: both rows of each line item in the
register and the category style, the stripes, the default title and the copy
text with one signed row per line item.
Run as: report_transactions_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask

PROBE = sys.argv[1] if len(sys.argv) > 1 else "mirvo-probe"


def has_digits(cell, digits):
    return cell is not None and digits in cell.replace(",", "")


def main():
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        ask(PROBE, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food", "debit": True},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-01", "title": "Pay", "currency": "USD",
             "lines": [{"account": "Checking", "amount": "100"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-02", "title": "Lunch", "currency": "USD",
             "lines": [{"account": "Checking", "amount": "-50", "memo": "noodles"},
                       {"account": "Food", "amount": "50"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-03", "title": "Soup", "currency": "USD",
             "lines": [{"account": "Checking", "amount": "-5"}, {"account": "Food", "amount": "5"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-04-03", "title": "Late", "currency": "USD",
             "lines": [{"account": "Checking", "amount": "-1"}]},
        ])
        register, food, shown, bad = ask(PROBE, [
            {"op": "report.transactions", "path": doc, "account": "Checking", "start": "2026-03-01",
             "end": "2026-04-01", "style": 0, "showAccount": False, "title": None},
            {"op": "report.transactions", "path": doc, "account": "Food", "start": "2026-01-01", "end": "2027-01-01",
             "style": 1, "title": "Dining"},
            {"op": "report.transactions", "path": doc, "account": "Checking", "start": "2026-01-01",
             "end": "2027-01-01", "showAccount": True, "title": ""},
            {"op": "report.transactions", "path": doc, "account": "Nowhere"},
        ])

    got = register.get("result", {})
    rows = got.get("rows", [])
    check(f"the default title: {got.get('title')}", got.get("title") == "Transactions")
    check(f"the register header: {got.get('header')}",
          got.get("header") == ["Date", "Payee/Category", "Credit", "Debit", "Balance"])
    check(f"two rows per line item within the dates: {len(rows)}", len(rows) == 6)
    if len(rows) == 6:
        check(f"a deposit is a credit: {rows[0]}", rows[0][1] == "Pay" and has_digits(rows[0][2], "100")
              and rows[0][3] is None)
        check(f"a payment is a debit: {rows[2]}", rows[2][2] is None and has_digits(rows[2][3], "50"))
        check(f"the running balance: {rows[2]}", has_digits(rows[2][4], "50"))
        check(f"uncategorized: {rows[1]}", rows[1][1] == "(no category)")
        check(f"category and memo: {rows[3]}", rows[3][1] == "Food - noodles")
    check(f"the second line item is striped: {got.get('striped')}", got.get("striped") == [2, 3])
    copy = got.get("copy", "").split("\t\n")
    check(f"copy: a header and one row per line item: {copy}", len(copy) == 5 and copy[-1] == ""
          and copy[0] == "Date\tPayee\tMemo\tCategory\tAmount")
    if len(copy) == 5:
        check(f"copy: one signed amount: {copy[2]}", copy[2].split("\t")[1] == "Lunch" and "-" in copy[2].split("\t")[4]
              and has_digits(copy[2].split("\t")[4], "50"))

    got = food.get("result", {})
    rows = got.get("rows", [])
    check(f"a title given: {got.get('title')}", got.get("title") == "Dining")
    check(f"the category header: {got.get('header')}", (got.get("header") or [None] * 5)[4] == "Account")
    if len(rows) == 4:
        check(f"an expense is a debit: {rows[0]}", rows[0][2] is None and has_digits(rows[0][3], "50")
              and rows[0][4] == "\u2022Checking")
    else:
        check(f"the category's line items: {rows}", False)

    got = shown.get("result", {})
    check(f"an empty title is the default: {got.get('title')}", got.get("title") == "Transactions")
    check(f"every line item of the year: {len(got.get('rows', []))}", len(got.get("rows", [])) == 8)
    check(f"the account in place of the balance: {got.get('header')}", (got.get("header") or [None] * 5)[4] == "Account")
    check(f"an unknown account: {bad}", not bad.get("ok"))
    return check.report("report.transactions")


if __name__ == "__main__":
    sys.exit(main())
