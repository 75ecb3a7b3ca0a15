#!/usr/bin/env python3
"""Cross-checks mirvo::Decimal, through mirvo-probe, against Python's decimal.

    decimal_crosscheck.py PATH/TO/mirvo-probe [--cases N] [--seed S]

Python's context with prec=38, Emin=-91, Emax=164 has Etiny = -128 and the
largest value (10^38-1)×10^127, the same range as ours. A fixed seed makes
a repeatable table of random cases (add, sub, mul, div, pow, round, compare
across magnitudes, signs and scales); a hand-written table covers overflow,
underflow, division by zero and malformed requests, with the expected
answers written out. All requests go down one pipe; answers are compared as
texts. Exits non-zero on any mismatch.
"""

import argparse
import decimal
import json
import random
import subprocess
import sys
from decimal import Decimal as D

MODES = {
    "plain": decimal.ROUND_HALF_UP,
    "down": decimal.ROUND_FLOOR,
    "up": decimal.ROUND_CEILING,
    "bankers": decimal.ROUND_HALF_EVEN,
}
MAX = D((0, (9,) * 38, 127))
# Wide enough that rounding to a scale never rounds or clamps by itself.
WIDE = decimal.Context(prec=2000, Emin=-100000, Emax=100000, traps=[])

MIN_TEXT = "0." + "0" * 127 + "1"
MAX_TEXT = "9" * 38 + "0" * 127


def context(mode):
    return decimal.Context(prec=38, Emin=-91, Emax=164, rounding=MODES[mode], traps=[])


def text(d):
    """Our text form: no exponent, no trailing zeros, "0", "NaN"."""
    if d.is_nan():
        return "NaN"
    if d.is_zero():
        return "0"
    sign, digits, exponent = d.as_tuple()
    digits = list(digits)
    while digits[-1] == 0:
        digits.pop()
        exponent += 1
    s = "".join(map(str, digits))
    if exponent >= 0:
        s += "0" * exponent
    else:
        point = len(s) + exponent
        s = s[:point] + "." + s[point:] if point > 0 else "0." + "0" * -point + s
    return ("-" if sign else "") + s


def round_to_scale(d, scale, mode):
    if scale is None or d.is_nan() or d.is_zero() or d.as_tuple().exponent >= -scale:
        return d
    return d.quantize(D((0, (1,), -scale)), rounding=MODES[mode], context=WIDE)


def error(code, domain="MirvoDecimal"):
    return {"error": [domain, code]}


def value(result):
    return {"ok": result}


def power_by_squaring(ctx, x, n):
    """x^n as ours is defined: repeated squaring, each step rounded by ctx."""
    result = D(1)
    base = x
    while n:
        if n & 1:
            result = ctx.multiply(result, base)
        n >>= 1
        if n:
            base = ctx.multiply(base, base)
    return result


def expected_answer(case):
    fn = case["fn"]
    mode = case.get("mode", "plain")
    scale = case.get("scale")
    ctx = context(mode)
    a = D(case["a"])

    if fn == "compare":
        x = round_to_scale(a, scale, mode)
        y = round_to_scale(D(case["b"]), scale, mode)
        if x.is_nan() or y.is_nan():
            return value(0 if x.is_nan() and y.is_nan() else (-1 if x.is_nan() else 1))
        return value((x > y) - (x < y))

    if fn == "round":
        result = a
    else:
        if fn == "pow":
            n = int(case["b"])
            if a.is_nan():
                return value("NaN")
            result = power_by_squaring(ctx, a, n)
            exact = WIDE.power(a, n) if n else D(1)
            if len(exact.normalize(WIDE).as_tuple().digits) <= 38 and exact.adjusted() <= 164 \
                    and exact.normalize(WIDE).as_tuple().exponent >= -128:
                assert result == exact, (case, result, exact)
        else:
            b = D(case["b"])
            if a.is_nan() or b.is_nan():
                return value("NaN")
            if fn == "div" and b.is_zero():
                return error(4)
            operation = {"add": ctx.add, "sub": ctx.subtract, "mul": ctx.multiply, "div": ctx.divide}[fn]
            result = operation(a, b)
        if ctx.flags[decimal.Overflow]:
            return error(3)
        if ctx.flags[decimal.Underflow] and result.is_zero():
            return error(2)
    result = round_to_scale(result, scale, mode)
    if abs(result) > MAX:
        return error(3)
    return value(text(result))


def random_number(rng):
    """A representable number as text, from one of several families."""
    kind = rng.random()
    if kind < 0.2:  # amounts in cents
        mantissa = rng.randrange(0, 10 ** rng.randint(1, 12))
        exponent = rng.choice([-2, -2, -2, -1, 0])
    elif kind < 0.3:  # small integers
        mantissa = rng.randrange(0, 1000)
        exponent = 0
    elif kind < 0.4:  # tiny
        mantissa = rng.randrange(1, 10 ** rng.randint(1, 38))
        exponent = rng.randint(-128, -85)
    elif kind < 0.5:  # huge
        mantissa = rng.randrange(1, 10 ** rng.randint(1, 38))
        exponent = rng.randint(85, 127)
    elif kind < 0.65:  # 38-digit mantissas
        mantissa = rng.randrange(10 ** 37, 10 ** 38)
        exponent = rng.randint(-60, 40)
    elif kind < 0.8:  # anywhere
        mantissa = rng.randrange(1, 10 ** rng.randint(1, 38))
        exponent = rng.randint(-128, 127)
    elif kind < 0.9:  # ties and boundaries: 5…, 9…9, 10^k, 2^k
        k = rng.randint(1, 37)
        mantissa = rng.choice([5 * 10 ** (k - 1), 10 ** k - 1, 10 ** k, 10 ** k + 5, 2 ** (k * 3) % 10 ** 38 or 1,
                               25 * 10 ** (k - 1) if k < 37 else 25])
        exponent = rng.randint(-40, 40)
    else:  # ordinary prices, rates and quantities
        mantissa = rng.randrange(1, 10 ** rng.randint(1, 9))
        exponent = rng.randint(-8, 2)
    sign = rng.random() < 0.4
    d = D((1 if sign else 0, tuple(map(int, str(mantissa))), exponent))
    form = rng.random()
    if form < 0.5:
        return text(d)
    if form < 0.8:
        return ("-" if sign else "") + "%dE%d" % (mantissa, exponent)
    # Our plain text with padding zeros, which the reader must normalise.
    t = text(d)
    if "." not in t:
        t += "."
    return t + "0" * rng.randint(1, 3)


def random_scale(rng):
    return rng.choice([-2, -1, 0, 0, 1, 2, 2, 2, 3, 4, 6, 10, 20])


def random_cases(rng, count):
    cases = []
    functions = ["add", "sub", "mul", "div", "pow", "round", "compare"]
    while len(cases) < count:
        fn = functions[len(cases) % len(functions)]
        case = {"op": "decimal", "fn": fn, "a": random_number(rng)}
        if fn == "pow":
            # A base of few digits keeps most powers exact; n <= 2 may round.
            digits = rng.randint(1, 6)
            base = rng.randrange(1, 10 ** digits) * (-1 if rng.random() < 0.3 else 1)
            case["a"] = str(D(base).scaleb(rng.randint(-6, 4)))
            case["b"] = str(rng.randint(0, 12)) if rng.random() < 0.6 else str(rng.randint(0, 2))
            if rng.random() < 0.2:
                case["a"] = random_number(rng)
                case["b"] = str(rng.randint(0, 2))
            if D(case["a"]).is_zero() and case["b"] == "0":
                case["b"] = "1"  # 0^0: Python calls it undefined, ours is 1 (hand table)
        elif fn != "round":
            case["b"] = random_number(rng)
            if fn in ("add", "sub") and rng.random() < 0.3:
                # Same exponent as a: the common case in registers.
                # (a's text may carry padding zeros below the range.)
                exponent = max(-128, D(case["a"]).as_tuple().exponent)
                case["b"] = text(D(rng.randrange(0, 10 ** 8) * (-1 if rng.random() < 0.5 else 1)).scaleb(exponent))
            if fn == "div" and rng.random() < 0.02:
                case["b"] = "0"
        if fn == "round" or rng.random() < 0.35:
            case["scale"] = random_scale(rng)
        if fn == "round" and rng.random() < 0.4:
            # An exact tie one digit below the scale: where the modes differ most.
            tie = rng.randrange(0, 10 ** rng.randint(0, 12)) * 10 + 5
            case["a"] = text(D((1 if rng.random() < 0.5 else 0, tuple(map(int, str(tie))),
                                -(case["scale"] + 1))))
        if fn == "round" or rng.random() < 0.8:
            case["mode"] = rng.choice(list(MODES))
        cases.append((case, expected_answer(case)))
    return cases


def hand_cases():
    def req(fn, a, b=None, **extra):
        r = {"op": "decimal", "fn": fn, "a": a}
        if b is not None:
            r["b"] = b
        r.update(extra)
        return r

    probe = "MirvoProbe"
    return [
        (req("add", MAX_TEXT, MAX_TEXT), error(3)),
        (req("add", MAX_TEXT, "5e126", mode="down"), value(MAX_TEXT)),
        (req("add", MAX_TEXT, "5e126"), error(3)),
        (req("sub", "-" + MAX_TEXT, "1e127"), error(3)),
        (req("mul", "1e100", "1e100"), error(3)),
        (req("mul", "1e100", "1e100", mode="down"), error(3)),
        (req("mul", "1e100", "1e64"), value("1" + "0" * 164)),
        (req("div", "1e100", "1e-100"), error(3)),
        (req("pow", "10", "165"), error(3)),
        (req("pow", "10", "4000000000"), error(3)),
        (req("round", MAX_TEXT, scale=-128, mode="up"), error(3)),
        (req("round", MAX_TEXT, scale=-128, mode="down"), value("9" * 37 + "0" * 128)),
        (req("mul", "1e-100", "1e-100"), error(2)),
        (req("mul", "1e-64", "1e-65"), error(2)),
        (req("mul", "1e-64", "1e-65", mode="up"), value(MIN_TEXT)),
        (req("mul", "-1e-64", "1e-65", mode="up"), error(2)),
        (req("mul", "-1e-64", "1e-65", mode="down"), value("-" + MIN_TEXT)),
        (req("mul", "5e-65", "1e-64"), value(MIN_TEXT)),
        (req("mul", "5e-65", "1e-64", mode="bankers"), error(2)),
        (req("mul", "1.5e-64", "1e-64"), value("0." + "0" * 127 + "2")),
        (req("div", "1e-100", "1e100"), error(2)),
        (req("pow", "0.1", "129"), error(2)),
        (req("pow", "0.1", "128"), value(MIN_TEXT)),
        (req("div", "1", "0"), error(4)),
        (req("div", "-1", "0"), error(4)),
        (req("div", "0", "0"), error(4)),
        (req("div", "0", "0.000"), error(4)),
        (req("div", "NaN", "0"), value("NaN")),
        (req("pow", "0", "0"), value("1")),
        (req("pow", "NaN", "0"), value("NaN")),
        (req("add", "NaN", "1"), value("NaN")),
        (req("mul", "1", "not a number"), value("NaN")),
        (req("compare", "NaN", "-1"), value(-1)),
        (req("compare", "1", "NaN"), value(1)),
        (req("compare", "NaN", "NaN"), value(0)),
        (req("compare", "1.50", "1.5"), value(0)),
        (req("compare", "1.004", "1.001", scale=2), value(0)),
        (req("parse", "1e200"), value("NaN")),
        (req("parse", "1e-200"), value("0")),
        (req("parse", "12,5"), value("NaN")),
        (req("parse", "00012.3400"), value("12.34")),
        (req("parse", "1" * 39), value("1" * 38 + "0")),
        (req("parse", "1.005", scale=2), value("1.01")),
        (req("parse", "1.005", scale=2, mode="bankers"), value("1")),
        (req("round", "-1.25", scale=1, mode="plain"), value("-1.3")),
        (req("round", "-1.25", scale=1, mode="down"), value("-1.3")),
        (req("round", "-1.25", scale=1, mode="up"), value("-1.2")),
        (req("round", "-1.25", scale=1, mode="bankers"), value("-1.2")),
        (req("round", "2.345", scale=2), value("2.35")),
        (req("round", "-10.005", scale=2), value("-10.01")),
        (req("round", "1234.5"), value("1234.5")),
        (req("div", "1", "3", scale=2), value("0.33")),
        (req("div", "2", "3"), value("0." + "6" * 37 + "7")),
        (req("nope", "1"), error(1, probe)),
        (req("add", "1"), error(1, probe)),
        (req("add", "1", 2), error(1, probe)),
        (req("add", "1", "2", scale="2"), error(1, probe)),
        (req("add", "1", "2", scale=1.5), error(1, probe)),
        (req("round", "1", mode="sideways"), error(1, probe)),
        (req("pow", "2", "1.5"), error(1, probe)),
        (req("pow", "2", "-1"), error(1, probe)),
        (req("pow", "2", "99999999999"), error(1, probe)),
        ({"op": "decimal", "a": "1"}, error(1, probe)),
        ({"op": "decimal", "fn": "add", "b": "1"}, error(1, probe)),
    ]


def answer_of(line):
    try:
        answer = json.loads(line)
    except ValueError:
        return {"unreadable": line}
    if answer.get("ok") is True:
        return value(answer.get("result"))
    err = answer.get("error") or {}
    return error(err.get("code"), err.get("domain"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("probe")
    parser.add_argument("--cases", type=int, default=10500)
    parser.add_argument("--seed", type=int, default=20240611)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    cases = hand_cases() + random_cases(rng, args.cases)
    requests = "".join(json.dumps(case, separators=(",", ":")) + "\n" for case, _ in cases)
    run = subprocess.run([args.probe], input=requests, capture_output=True, text=True, timeout=900)
    answers = run.stdout.splitlines()
    if run.returncode != 0 or len(answers) != len(cases):
        print("mirvo-probe exited with %d after %d of %d answers" % (run.returncode, len(answers), len(cases)))
        print(run.stderr[-2000:])
        print("decimal crosscheck: 0 passed, %d failed" % len(cases))
        return 1

    failed = 0
    for (case, expected), line in zip(cases, answers):
        got = answer_of(line)
        if got != expected:
            failed += 1
            if failed <= 20:
                print("MISMATCH %s\n  expected %s\n  got      %s" % (json.dumps(case), expected, line))
    print("decimal crosscheck: %d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
