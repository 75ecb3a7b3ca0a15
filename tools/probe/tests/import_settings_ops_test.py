#!/usr/bin/env python3
"""Per-account import settings and date-format descriptions through the probe,
on a real document. Run as: import_settings_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
        ])
        check("setup", all(a.get("ok") for a in setup))

        def settings(**request):
            return {"op": "import.settings", "path": doc, **request}

        (none, ofx, sheet, reread, other, cleared, after_clear, bad_account, bad_set) = ask(probe, [
            settings(account="Checking"),
            settings(account="Checking", ofx={"clientIDRequired": True, "clientUID": "UID-1"}),
            settings(account="Checking", set={"qifCustomDateFormat": "d.M.yyyy", "separatorString": ";"}),
            settings(account="Checking"),
            settings(account="Savings"),
            settings(account="Checking", clear=True),
            settings(account="Checking"),
            settings(account="Nowhere"),
            settings(account="Checking", set={"separatorString": 5}),
        ])
        check("no record at first", none.get("ok") and none["result"]["exists"] is False
              and none["result"]["settings"] == {} and none["result"]["accountID"] is None)
        check("online banking makes the record", ofx.get("ok") and ofx["result"]["exists"]
              and ofx["result"]["settings"] == {"clientIDRequired": True, "clientUID": "UID-1"})
        # Saving the sheet keeps what online banking stored.
        check("sheet keeps the online-banking entries", sheet.get("ok") and sheet["result"]["settings"]
              == {"clientIDRequired": True, "clientUID": "UID-1", "separatorString": ";"})
        check("stored on disk", reread.get("ok") and reread["result"]["qifCustomDateFormat"] == "d.M.yyyy"
              and reread["result"]["separatorString"] == ";" and reread["result"]["csvCustomDateFormat"] is None
              and reread["result"]["accountID"] == ofx["result"]["accountID"])
        check("another account has its own", other.get("ok") and other["result"]["exists"] is False)
        check("clear deletes", cleared.get("ok") and cleared["result"]["exists"] is False
              and after_clear["result"]["exists"] is False)
        check("unknown account refused", not bad_account.get("ok"))
        check("mistyped value refused", not bad_set.get("ok"))

    descriptions = [
        ("mm/dd/yy", None, "M/d/yy"),
        ("MM/DD/YYYY", None, "M/d/yyyy"),
        ("dd.mm.yyyy", None, "d.M.yyyy"),
        ("dd/m/yy", None, "d/m/yy"),
        ("dd-mm-jjjj", {"yyyy": "jjjj", "yy": "jj", "y": "j"}, "d-M-yyyy"),
        (None, None, None),
    ]
    formats = [
        ("%m/%d/%y", None, "mm/dd/yy"),
        ("%d/%m/%Y", None, "dd/mm/yyyy"),
        ("%e/%m/%Y", None, "d/mm/yyyy"),
        ("M/d/yy", None, "M/d/yy"),
        ("%d.%m.%Y", {"yyyy": "jjjj"}, "dd.mm.jjjj"),
        (None, None, None),
    ]
    requests = []
    for description, words, _ in descriptions:
        requests.append({"op": "import.dateFormat", "description": description, **({"words": words} if words else {})})
    for fmt, words, _ in formats:
        requests.append({"op": "import.dateDescription", "format": fmt, **({"words": words} if words else {})})
    answers = ask(probe, requests)
    for (description, _, expected), answer in zip(descriptions, answers):
        check(f"description {description}", answer.get("ok") and answer["result"]["format"] == expected)
    for (fmt, _, expected), answer in zip(formats, answers[len(descriptions):]):
        check(f"format {fmt}", answer.get("ok") and answer["result"]["description"] == expected)
    missing = ask(probe, [{"op": "import.dateFormat"}, {"op": "import.dateDescription", "format": 3}])
    check("malformed refused", not any(a.get("ok") for a in missing))

    return check.report("import settings ops")


if __name__ == "__main__":
    sys.exit(main())
