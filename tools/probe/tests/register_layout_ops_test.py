#!/usr/bin/env python3
"""The probe's register.layout: frames, predicates, header segments and grid
strokes, bad requests, and the user's defaults left alone.
Run as: register_layout_ops_test.py <probe>."""
import json
import os
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

FRAMES = ["imageFrame", "dateFrame", "transactionNumberFrame", "transactionTypeFrame", "securityFrame", "payeeFrame",
          "securityPriceFrame", "securityCommissionFrame", "securityIncomeFrame", "debitFrame", "creditFrame",
          "balanceFrame", "accountFrame", "clearedFrame", "lineItemsDisclosureFrame", "categoryFrame", "memoFrame",
          "transactionAmountFrame", "exchangeRateFrame", "securitySharesOutFrame", "securitySharesInFrame",
          "distributionFrame", "currecnyFrame", "commitButtonFrame", "revertButtonFrame", "lineItemTableFrame"]
SHOWN = ["showTransactionNumber", "showPayee", "showSecurity", "showSecurityPrice", "showSecurityShares",
         "showSecurityCommission", "showSecurityIncome", "showExchangeRate", "showTransactionAmount", "showAccount",
         "showDistributionControlls", "showCurrencyControlls"]
WORKED = {"op": "register.layout", "width": 800, "offset": [0, 0], "style": 0,
          "flags": {"showTransactionIcons": True, "showRunningBalance": True, "showDetails": True},
          "extraHeight": 100, "headerRowHeight": 17}


def layout(**changes):
    request = dict(WORKED)
    request.update(changes)
    return request


def fields(answer):
    return [segment["field"] for segment in answer["result"]["header"]]


def segment(answer, field):
    return next((s for s in answer["result"]["header"] if s["field"] == field), None)


def strokes(answer):
    return [stroke["n"] for stroke in answer["result"]["strokes"]]


def main():
    probe = sys.argv[1]
    check = Checks()

    worked, hidden, foreign, investment, income, no_balance = ask(probe, [
        WORKED,
        {"op": "register.layout", "width": 800, "flags": {"showDetails": True, "showRunningBalance": True},
         "extraHeight": 100},
        layout(style=1),
        layout(style=2),
        layout(style=2, flags={"showTransactionIcons": True, "showRunningBalance": True, "showSecurityIncome": True,
                               "showDistributionControlls": True}),
        layout(flags={"showTransactionIcons": True}),
    ])
    result = worked.get("result", {})
    check("worked example answers", worked.get("ok"))
    check("editor height 238", result.get("editorHeight") == 238 and type(result.get("editorHeight")) is int)
    check("every frame by its getter name", sorted(result.get("frames", {})) == sorted(FRAMES))
    check("every predicate by name", sorted(result.get("shown", {})) == sorted(SHOWN)
          and all(type(v) is bool for v in result["shown"].values()))
    frames = result.get("frames", {})
    check("payee", frames.get("payeeFrame") == [234, 4, 273, 19])
    check("line-item table", frames.get("lineItemTableFrame") == [130, 46, 571, 188])
    check("revert button", frames.get("revertButtonFrame") == [703, 198, 95, 17])
    check("commit button", frames.get("commitButtonFrame") == [703, 217, 95, 17])
    check("income equals commission", frames.get("securityIncomeFrame") == frames.get("securityCommissionFrame"))
    check("whole numbers are integers", all(type(n) is int for f in frames.values() for n in f))

    check("icons absent means hidden", hidden.get("ok")
          and hidden["result"]["frames"]["imageFrame"] == [0, 0, 20, 46]
          and hidden["result"]["frames"]["payeeFrame"] == [208, 4, 299, 19]
          and hidden["result"]["frames"]["balanceFrame"] == [703, 4, 95, 19])

    check("plain header", fields(worked) == [1, 2, 3, 5, 9, 10, 11, 13, 14, 15, 16, 17, 22])
    check("date segment", segment(worked, 2) == {"field": 2, "rect": [48, 0, 82, 17], "title": "Date",
                                                 "align": "center"})
    check("number in row 2 over the disclosure", segment(worked, 3)["rect"] == [130, 16, 104, 17])
    check("cleared from 2 left to 2 right", segment(worked, 13)["rect"] == [48, 16, 82, 17])
    check("plain filler", segment(worked, 22)["rect"] == [509, 16, 291, 17])
    check("amounts right-aligned", all(segment(worked, f)["align"] == "right" for f in (9, 10, 11)))
    check("plain strokes", strokes(worked) == [1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 0])
    bottom = result["strokes"][-1]
    check("bottom line", bottom == {"n": 0, "from": [0, 47.5], "to": [800, 47.5], "white": 0.65})
    check("light strokes", all(s["white"] == 0.85 for s in result["strokes"][:-1]))

    check("foreign header", fields(foreign) == [1, 2, 3, 5, 9, 10, 11, 13, 14, 15, 16, 17, 18, 21, 22]
          and segment(foreign, 18)["title"] == "Exchange Rt" and segment(foreign, 21)["rect"] == [606, 16, 97, 17]
          and segment(foreign, 22)["rect"] == [703, 16, 97, 17])
    check("foreign strokes", strokes(foreign) == [1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 16, 17, 0])
    check("investment header", fields(investment) == [1, 2, 3, 4, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17, 19, 20, 22])
    check("investment strokes", strokes(investment) == [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 18, 19, 0])
    check("income header", 8 in fields(income) and 7 not in fields(income)
          and segment(income, 8)["title"] == "Div/Int Income")
    check("income strokes", strokes(income) == [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 18, 19, 0])
    check("distribution shown in investments", income["result"]["shown"]["showDistributionControlls"])
    check("balance hidden: account", 12 in fields(no_balance) and 11 not in fields(no_balance)
          and segment(no_balance, 12)["title"] == "Account" and segment(no_balance, 12)["align"] == "right"
          and no_balance["result"]["shown"]["showAccount"])

    moved, clamped_low, clamped_high, tall_rows, zero_width = ask(probe, [
        layout(offset=[10, 30]),
        layout(extraHeight=-10),
        layout(extraHeight=600),
        layout(headerRowHeight=20),
        layout(width=0, flags={}),
    ])
    check("offset moves the frames", moved["result"]["frames"]["dateFrame"] == [58, 34, 80, 19]
          and moved["result"]["frames"]["balanceFrame"] == [703, 34, 95, 19]
          and moved["result"]["editorHeight"] == 268)
    check("header and strokes at the origin", moved["result"]["header"] == result["header"]
          and moved["result"]["strokes"] == result["strokes"])
    check("extra height -10 is 0", clamped_low["result"]["frames"]["lineItemTableFrame"][3] == 88
          and clamped_low["result"]["editorHeight"] == 138)
    check("extra height 600 is 540", clamped_high["result"]["frames"]["lineItemTableFrame"][3] == 628)
    check("row height moves row 2", segment(tall_rows, 16)["rect"] == [234, 19, 138, 17]
          and segment(tall_rows, 2)["rect"] == [48, 0, 82, 17])
    check("width 0 lays out unclamped", zero_width.get("ok")
          and zero_width["result"]["frames"]["balanceFrame"] == [-97, 4, 95, 19]
          and zero_width["result"]["frames"]["payeeFrame"][2] == -501)

    bad = [
        {"op": "register.layout"},
        layout(width="800"),
        layout(width=None),
        layout(style=3),
        layout(style=-1),
        layout(style=1.5),
        layout(style="1"),
        layout(flags=[]),
        layout(flags={"showIcons": True}),
        layout(flags={"showDetails": "yes"}),
        layout(offset=[1]),
        layout(offset="0,0"),
        layout(offset=[0, "1"]),
        layout(extraHeight="100"),
        layout(headerRowHeight=0),
        layout(headerRowHeight=True),
    ]
    answers = ask(probe, bad + [WORKED])
    for request, answer in zip(bad, answers):
        check(f"malformed: {json.dumps(request)}", not answer.get("ok")
              and answer["error"]["domain"] == "MirvoProbe" and answer["error"]["code"] == 1)
    check("answers on after bad requests", answers[-1] == worked)

    # The user's own preferences would narrow the pictures and heighten the
    # details; the answer must not show them, and nothing is written.
    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "config", "Unknown Organization")
        os.makedirs(folder)
        settings = os.path.join(folder, "mirvo-probe.ini")
        content = b"[General]\nRegisterImageColumnHidden=true\nTransactionEditorDetailsViewAdditionalHeight=300\n"
        with open(settings, "wb") as f:
            f.write(content)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        requests = [layout(extraHeight=None), layout(extraHeight=250)]
        done = subprocess.run([probe], input="".join(json.dumps(r) + "\n" for r in requests).encode(),
                              stdout=subprocess.PIPE, env=env, timeout=60)
        first, second = [json.loads(line) for line in done.stdout.decode().splitlines()]
        check("icons from the request alone", first["result"]["frames"]["imageFrame"] == [0, 0, 46, 46])
        check("extra height from the request alone", first["result"]["frames"]["lineItemTableFrame"][3] == 88
              and second["result"]["frames"]["lineItemTableFrame"][3] == 338)
        with open(settings, "rb") as f:
            check("defaults file unchanged", f.read() == content)
        listed = sorted(os.path.relpath(os.path.join(d, n), home) for d, _, names in os.walk(home) for n in names)
        check("nothing else written", listed == [os.path.relpath(settings, home)])

    return check.report("register layout ops")


if __name__ == "__main__":
    sys.exit(main())
