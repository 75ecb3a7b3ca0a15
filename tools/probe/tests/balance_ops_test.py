#!/usr/bin/env python3
"""The probe's background balances on a real document.
Run as: balance_ops_test.py <probe>."""
import json
import subprocess
import sys
import tempfile


def run(probe, requests):
    payload = "".join(json.dumps(r) + "\n" for r in requests).encode()
    done = subprocess.run([probe], input=payload, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"probe exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def main():
    probe = sys.argv[1]
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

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
        check("a new document has no currency to report in", not answers[1]["ok"])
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

    if failures:
        print("failed: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
