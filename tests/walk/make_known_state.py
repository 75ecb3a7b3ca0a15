#!/usr/bin/env python3
"""The walk's known state, made once per test run before the walk's cases:
the household book of gen_household.py (2000 transactions) with a brokerage
account holding a security, a car loan with its terms, and a monthly
schedule, as one document package the cases copy before they open it.

usage: make_known_state.py PROBE GEN_HOUSEHOLD OUTDIR"""
import json
import os
import shutil
import subprocess
import sys

EXTRA_ACCOUNTS = """!Account
NBrokerage
TInvst
^
!Type:Invst
D01/03/2006
NXIn
T10000.00
^
D01/16/2006
NBuy
YAcme Corp
I50.00
Q20
T1000.00
^
!Account
NCar Loan
TOth L
^
!Type:Oth L
D01/02/2006
T-15000.00
POpening Balance
^
"""


def ask(probe, requests):
    done = subprocess.run([probe], input="".join(json.dumps(r) + "\n" for r in requests).encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
    if done.returncode != 0 or len(answers) != len(requests):
        sys.exit(f"probe failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    for request, answer in zip(requests, answers):
        if "error" in answer:
            sys.exit(f"{request['op']}: {answer['error']}")
    return answers


def main():
    probe, generator, outdir = sys.argv[1:4]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    subprocess.run([sys.executable, generator, "2000", outdir], check=True, stdout=subprocess.DEVNULL)
    qif = os.path.join(outdir, "household.qif")
    known = os.path.join(outdir, "known.qif")
    with open(qif, encoding="utf-8") as source, open(known, "w", encoding="utf-8") as target:
        target.write(source.read())
        target.write(EXTRA_ACCOUNTS)
    package = os.path.join(outdir, "Household.mirvo")
    ask(probe, [
        {"op": "doc.newFromQIF", "path": package, "qif": known, "dateFormat": "M/d/y", "currency": "USD"},
        {"op": "doc.loan", "path": package, "account": "Car Loan", "lenderName": "City Bank",
         "interestRate": "0.06", "minimumPayment": "300", "paymentInterval": 2, "totalNumberOfPayments": 60,
         "nextPaymentDate": "2030-02-01"},
        {"op": "doc.addTemplate", "path": package, "title": "Rent", "type": "Check", "amount": "-900",
         "lines": [{"account": "Housing:Rent", "amount": "900"}],
         "schedules": [{"account": "Checking", "nextDate": "2030-02-01", "interval": 2, "multiplier": 1,
                        "unlimited": True}]},
    ])


if __name__ == "__main__":
    main()
