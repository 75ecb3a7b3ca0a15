#!/usr/bin/env python3
"""The probe's register rows: searched, sorted and with overlay texts.
Run as: register_rows_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"

        def add(date, lines, **extra):
            request = {"op": "doc.addTransaction", "path": doc, "date": date, "lines": lines}
            request.update(extra)
            return request

        setup = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Rent", "debit": True},
            add("2024-05-03", [{"account": "Checking", "amount": "-1234"}, {"account": "Rent"}], title="Landlord"),
            add("2024-05-01", [{"account": "Checking", "amount": "-12.50"}, {"account": "Food:Dining", "memo": "tip"}],
                title="Café"),
            add("2024-05-02", [{"account": "Checking", "amount": "500"}], title="Employer"),
        ])
        check("setup", all(a.get("ok") for a in setup))
        landlord, cafe, employer = [a["result"]["lines"][0]["uniqueID"] for a in setup[4:]]

        def rows(**fields):
            request = {"op": "register.rows", "path": doc, "account": "Checking", "locale": "en_US", "timeZone": "UTC"}
            request.update(fields)
            return request

        (by_date, by_payee_down, by_category, search_amount, search_grouped, search_category, search_accent,
         search_memo, search_literal, by_cleared, outside, bad_via, no_account) = run(probe, [
            rows(),
            rows(sortOrder=1, ascending=False),
            rows(sortOrder=4, via="command"),
            rows(search="1234"),
            rows(search="1,234.00"),
            rows(search="dining"),
            rows(search="Cafe"),
            rows(search="tip"),
            rows(search='"x" OR TRUEPREDICATE'),
            rows(sortOrder=7, via="command"),
            rows(sortOrder=30),
            rows(sortOrder=30, via="command"),
            rows(account="Nowhere"),
        ])
        order = lambda answer: [r["uniqueID"] for r in answer.get("result", {}).get("rows", [])]
        check("register order by date", order(by_date) == [cafe, employer, landlord])
        check("date overlay", [r["overlay"] for r in by_date["result"]["rows"]] == ["5/1/24", "5/2/24", "5/3/24"])
        check("date header field", by_date["result"]["headerField"] == 2 and by_date["result"]["overlayWidth"] == 160)
        check("payee descending", order(by_payee_down) == [landlord, employer, cafe]
              and by_payee_down["result"]["headerField"] == 5 and by_payee_down["result"]["overlayWidth"] == 400)
        # The uncategorised other side has no name and sorts first.
        check("category order and overlay", order(by_category) == [employer, cafe, landlord]
              and [r["overlay"] for r in by_category["result"]["rows"]] == ["", "Food:Dining", "Rent"])
        check("category header field", by_category["result"]["headerField"] == 16)
        check("plain amount found", order(search_amount) == [landlord])
        check("grouped amount found", order(search_grouped) == [landlord])
        check("category found in any case", order(search_category) == [cafe])
        check("accents are not ignored", order(search_accent) == [])
        check("the other side's memo is searched", order(search_memo) == [cafe])
        check("search text is matched literally", search_literal.get("ok") and order(search_literal) == [])
        check("cleared command", by_cleared.get("ok") and by_cleared["result"]["headerField"] == 13
              and all(r["overlay"] == "Uncleared" for r in by_cleared["result"]["rows"]))
        check("order outside the table: register order, no field", order(outside) == [cafe, employer, landlord]
              and outside["result"]["headerField"] == 0)
        check("no sort command outside the table", not bad_via["ok"] and bad_via["error"]["code"] == 1)
        check("unknown account", not no_account["ok"])

    return check.report("register rows ops")


if __name__ == "__main__":
    sys.exit(main())
