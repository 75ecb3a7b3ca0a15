#!/usr/bin/env python3
"""The probe's account and category operations on a real document.
Run as: account_tree_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        answers = run(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "  Cash ", "type": 9, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "CASH", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Rent:Home", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Smart", "type": 5, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Group", "type": 6, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 1, "currency": "EUR"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Food:Dining:Lunch", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "food: groceries", "debit": False},
            {"op": "doc.addCategory", "path": doc, "fullName": "Travel::Hotel", "debit": True},
            {"op": "doc.addCategory", "path": doc, "fullName": "Cash", "debit": True},
            {"op": "doc.accounts", "path": doc},
        ])
        check("one answer per request", len(answers) == 12)
        created, dup, colon, smart, group, giro, lunch, groceries, empty, clash, listing = answers[1:]
        check("account made", created.get("ok") and created["result"]["name"] == "Cash"
              and created["result"]["type"] == 9 and created["result"]["role"] == 1
              and created["result"]["totalBalance"] == "0")
        check("duplicate refused with 2", not dup["ok"] and dup["error"]["code"] == 2
              and dup["error"]["domain"] == "QVTAccountModelErrorsDomain")
        check("colon refused with 1", not colon["ok"] and colon["error"]["code"] == 1)
        check("smart refused", not smart["ok"])
        check("group refused", not group["ok"])
        check("second currency made", giro.get("ok"))
        check("path made", lunch.get("ok") and lunch["result"]["fullName"] == "Food:Dining:Lunch"
              and lunch["result"]["role"] == 2 and lunch["result"]["type"] is None)
        check("existing level matched", groceries.get("ok") and groceries["result"]["fullName"] == "Food:groceries")
        check("empty level refused", not empty["ok"] and empty["error"]["code"] == 1)
        check("category named like an account refused", not clash["ok"] and clash["error"]["code"] == 2)
        names = [a["fullName"] for a in listing.get("result", [])]
        check("listing", names == ["Food", "Food:Dining", "Food:Dining:Lunch", "Food:groceries", "Cash", "Giro"])
        check("nothing of a refused path stays", "Travel" not in names)
        check("ids", all(len(a["uniqueID"]) == 36 for a in listing.get("result", [])))

        # Check numbers, totals and tax details are kept and answered.
        answers = run(probe, [
            {"op": "doc.addAccount", "path": doc, "name": "Bills", "type": 0, "currency": "USD",
             "number": "000123", "routingNumber": "021000021", "includeInTotal": False},
            {"op": "doc.addAccount", "path": doc, "name": "Plain", "type": 0, "currency": "USD"},
            {"op": "doc.addCategory", "path": doc, "fullName": "Salary", "debit": False,
             "taxable": True, "taxCode": "521", "note": "W-2"},
            {"op": "doc.addAccount", "path": doc, "name": "Bad", "type": 0, "currency": "USD", "includeInTotal": 1},
            {"op": "doc.addCategory", "path": doc, "fullName": "Bad", "taxable": "yes"},
            {"op": "doc.accounts", "path": doc},
        ])
        bills, plain, salary, bad_total, bad_taxable, listing = answers
        check("numbers and totals kept", bills.get("ok") and bills["result"]["number"] == "000123"
              and bills["result"]["routingNumber"] == "021000021" and bills["result"]["includeInTotal"] is False)
        check("a plain account answers as before", plain.get("ok")
              and not {"number", "routingNumber", "includeInTotal", "note"} & set(plain["result"]))
        check("tax details kept", salary.get("ok") and salary["result"]["taxable"] is True
              and salary["result"]["taxCode"] == "521" and salary["result"]["note"] == "W-2")
        check("malformed flags refused", not bad_total["ok"] and not bad_taxable["ok"])
        listed = {a["fullName"]: a for a in listing.get("result", [])}
        check("read back from the saved document", listed.get("Salary", {}).get("taxCode") == "521"
              and listed.get("Bills", {}).get("routingNumber") == "021000021" and "Bad" not in listed)

    return check.report("account tree ops")


if __name__ == "__main__":
    sys.exit(main())
