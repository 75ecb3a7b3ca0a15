#!/usr/bin/env python3
"""The probe's background balances on a real document.
Run as: balance_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        empty = folder + "/Empty.mirvodoc"
        answers = run(probe, [
            {"op": "doc.create", "path": empty, "password": None},
            {"op": "doc.balances", "path": empty, "currency": "USD", "timeoutMs": 20000},
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Giro", "type": 1, "currency": "EUR"},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-01", "title": "Pay", "currency": "USD",
             "type": "Deposit", "lines": [{"account": "Checking", "amount": "100"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-02", "title": "Rent", "currency": "USD",
             "type": "Withdrawal", "lines": [{"account": "Checking", "amount": "-30.25"}]},
            {"op": "doc.addTransaction", "path": doc, "date": "2026-03-01", "title": "Pay", "currency": "EUR",
             "type": "Deposit", "lines": [{"account": "Giro", "amount": "50"}]},
            {"op": "doc.balances", "path": doc, "currency": "USD", "timeoutMs": 20000},
            {"op": "doc.balances", "path": doc, "currency": "USD", "timeoutMs": 0},
            {"op": "doc.balances", "path": doc, "currency": "XTS"},
            {"op": "doc.balances", "path": doc, "currency": "EUR", "timeoutMs": 20000},
        ])
        check("one answer per request", len(answers) == 12)
        check("a new document reports in the currency it was made in, with nothing yet",
              answers[1]["ok"] and answers[1]["result"] == {})
        accounts = {a["result"]["name"]: a["result"]["uniqueID"] for a in (answers[3], answers[4]) if a.get("ok")}
        balances, timed_out, unknown, in_euros = answers[8:]
        result = balances.get("result", {})
        check("every source account by uniqueID", set(result) == set(accounts.values()))
        checking = result.get(accounts.get("Checking"), {})
        giro = result.get(accounts.get("Giro"), {})
        check("figures of the account", checking == {"name": "Checking", "total": "69.75", "cleared": "0",
                                                     "reconciled": "0", "securities": "0", "smart": "0",
                                                     "missingRates": []})
        check("missing rate kept at 1 and named", giro.get("total") == "50"
              and giro.get("missingRates") == [["EUR", "USD"]])
        check("a timeout is an error", not timed_out["ok"] and timed_out["error"]["domain"] == "ProbeTimeout")
        check("unknown currency refused", not unknown["ok"])
        euros = in_euros.get("result", {})
        check("own currency unconverted", euros.get(accounts.get("Giro"), {}).get("missingRates") == []
              and euros.get(accounts.get("Giro"), {}).get("total") == "50")

    return check.report("balance ops")


if __name__ == "__main__":
    sys.exit(main())
