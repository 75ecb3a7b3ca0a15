#!/usr/bin/env python3
"""Loan arithmetic through the probe against Python's decimal module, which
computes the same payoff tables independently (50 digits, real powers).
Run as: loan_ops_test.py <probe>."""
import sys
from decimal import Decimal, ROUND_HALF_UP, localcontext

from probe_client import Checks, run

CENT = Decimal("0.01")
PER_YEAR = {0: 12, 1: 24, 2: 26, 3: 4, 4: 1, 5: 52}


def cents(x):
    return x.quantize(CENT, rounding=ROUND_HALF_UP)


def periodic_rate(rate, compounding, per_year):
    with localcontext() as ctx:
        ctx.prec = 50
        yearly = (1 + Decimal(rate) / Decimal(compounding)) ** int(Decimal(compounding))
        return yearly ** (Decimal(1) / Decimal(per_year)) - 1


def level_payment(principal, i, n):
    with localcontext() as ctx:
        ctx.prec = 50
        a = cents(Decimal(principal) * i)
        f = 1 - (1 + i) ** -n
        return Decimal(0) if f == 0 else cents(a / f)


def fixed_rows(balance, payment, i):
    rows, b, k = [], Decimal(balance), 1
    while b > 0:
        interest = cents(b * i)
        principal = cents(payment - interest)
        if k == 1 and (interest + principal > payment or principal <= 0):
            return None
        b -= principal
        if b < 0:
            principal += b
            b = Decimal(0)
        rows.append([k, interest, principal, b])
        k += 1
    return rows


def revolving_rows(balance, rate, per_year, proportion):
    q = Decimal(rate) / per_year
    b = Decimal(balance)
    payment = cents(b * q) + cents(b * Decimal(proportion))
    rows, k = [], 1
    while b > 0:
        interest = cents(b * q)
        principal = payment - interest
        if k == 1 and principal <= 0:
            return None
        b -= principal
        if b < 0:
            principal += b
            b = Decimal(0)
        rows.append([k, interest, principal, b])
        k += 1
    return rows


def same_rows(ours, theirs):
    return len(ours) == len(theirs) and all(
        a[0] == b[0] and all(Decimal(x) == y for x, y in zip(a[1:], b[1:])) for a, b in zip(ours, theirs))


LOANS = [  # principal, rate, interval, compounding, payments
    ("100000.00", "0.06", 0, "12", 360),
    ("100000.00", "0.06", 0, "2", 360),
    ("250000.00", "0.0475", 1, "24", 720),
    ("18000.00", "0.0399", 2, "26", 130),
    ("5000.00", "0.11", 3, "4", 20),
    ("40000.00", "0.085", 4, "1", 15),
    ("3200.00", "0.215", 5, "52", 104),
    ("640000.00", "0.0325", 0, "2", 300),
]

CARDS = [  # balance, rate, interval, proportion
    ("1000.00", "0.18", 0, "0.01"),
    ("5321.77", "0.2499", 0, "0.02"),
    ("860.10", "0.12", 3, "0.05"),
]


def main():
    probe = sys.argv[1]
    check = Checks()

    requests = []
    for principal, rate, interval, compounding, payments in LOANS:
        requests.append({"op": "loan.payment", "principal": principal, "rate": rate, "interval": interval,
                         "compounding": compounding, "payments": payments})
    answers = run(probe, requests)
    schedules = []
    for (principal, rate, interval, compounding, payments), answer in zip(LOANS, answers):
        name = f"{principal} at {rate}, interval {interval}, compounding {compounding}"
        result = answer.get("result", {})
        i = periodic_rate(rate, compounding, PER_YEAR[interval])
        check(f"periodic rate to 30 digits: {name}",
              answer.get("ok") and abs(Decimal(result["periodicRate"]) - i) < Decimal("1e-30"))
        payment = level_payment(principal, i, payments)
        check(f"level payment {payment}: {name}", answer.get("ok") and Decimal(result["payment"]) == payment)
        schedules.append({"op": "loan.schedule", "kind": "fixed", "balance": principal, "payment": None,
                          "minPayment": str(payment), "rate": rate, "interval": interval,
                          "compounding": compounding})

    for balance, rate, interval, proportion in CARDS:
        schedules.append({"op": "loan.schedule", "kind": "revolving", "balance": balance, "rate": rate,
                          "interval": interval, "proportion": proportion})
    answers = run(probe, schedules)
    for request, answer in zip(schedules, answers):
        name = f"{request['kind']} {request['balance']} at {request['rate']}"
        if request["kind"] == "fixed":
            i = periodic_rate(request["rate"], request["compounding"], PER_YEAR[request["interval"]])
            theirs = fixed_rows(request["balance"], Decimal(request["minPayment"]), i)
        else:
            theirs = revolving_rows(request["balance"], request["rate"], PER_YEAR[request["interval"]],
                                    request["proportion"])
        ours = answer.get("result", {}).get("rows", [])
        check(f"every row of the payoff table: {name}", answer.get("ok") and same_rows(ours, theirs))
        check(f"the table ends at zero: {name}", ours and Decimal(ours[-1][3]) == 0)

    too_small, never, names, nothing = run(probe, [
        {"op": "loan.schedule", "kind": "fixed", "balance": "1000.00", "minPayment": "5.00", "rate": "0.12",
         "interval": 0},
        {"op": "loan.schedule", "kind": "revolving", "balance": "1000.00", "payment": "0.01", "rate": "0"},
        {"op": "loan.payment", "principal": "1000", "rate": "0.05", "interval": 7, "payments": 12},
        {"op": "loan.schedule", "kind": "fixed", "balance": "-5", "minPayment": "5.00", "rate": "0.12"},
    ])
    error = too_small.get("error", {})
    check("a payment below the interest is refused", not too_small["ok"]
          and error.get("domain") == "QVTLoanCalculationError" and error.get("code") == 1
          and error.get("message") == "The minimum payment is too small."
          and error.get("failureReason") == "The minimum payment is too small."
          and error.get("recoverySuggestion") == "The minimum payment should be more than 10.00.")
    check("a payment that would take a century is refused",
          not never["ok"] and never["error"].get("code") == 2
          and never["error"].get("message") == "The payment is too small to repay the balance.")
    check("an unknown interval counts twelve payments and has no name",
          names.get("result", {}).get("paymentsPerYear") == "12" and names["result"].get("intervalName") is None)
    check("nothing owed: no rows", nothing.get("result") == {"rows": [], "minimumPayment": None})

    return check.report("loan ops")


if __name__ == "__main__":
    sys.exit(main())
