#!/usr/bin/env python3
"""The probe's template.layout: the editor's frames and height, the extra
height and its writes, the header's labels and hits, a row's strokes, bad
requests, and the user's defaults left alone.
Run as: template_layout_ops_test.py <probe>."""
import json
import os
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

WORKED = {"op": "template.layout", "width": 600, "offset": [0, 1], "showTransactionIcons": True,
          "showEditingControlls": True, "showDetails": True, "extraHeight": [0], "headerRowHeight": 17,
          "points": [[0, 0], [48, 5], [150, 5], [405, 5], [502, 5], [601, 5], [602, 5], [100, 16], [100, 17],
                     [10, 20], [200, 20], [300, 20], [500, 32], [500, 33]]}

WORKED_FRAMES = {
    "imageFrame": [0, 1, 46, 46], "dateFrame": [48, 5, 100, 19], "payeeFrame": [150, 5, 253, 19],
    "debitFrame": [405, 5, 95, 19], "creditFrame": [502, 5, 95, 19], "transactionTypeFrame": [48, 26, 79, 19],
    "lineItemsDisclosureFrame": [129, 26, 19, 19], "categoryFrame": [150, 26, 126, 19],
    "memoFrame": [278, 26, 125, 19], "accountFrame": [405, 26, 192, 19], "lineItemTableFrame": [48, 47, 355, 88],
    "adjustDetailsViewFrame": [48, 131, 355, 8], "addLineItemButtonFrame": [31, 115, 18, 18],
    "removeLineItemButtonFrame": [31, 100, 18, 18], "commitButtonFrame": [503, 122, 95, 17],
    "revertButtonFrame": [503, 103, 95, 17],
}

WORKED_HEADER = [
    {"field": 1, "rect": [0, 0, 48, 17], "label": "", "align": "center"},
    {"field": 2, "rect": [48, 0, 102, 17], "label": "Date", "align": "center"},
    {"field": 3, "rect": [150, 0, 255, 17], "label": "Payee", "align": "center"},
    {"field": 4, "rect": [405, 0, 97, 17], "label": "Withdrawal", "align": "right"},
    {"field": 5, "rect": [502, 0, 100, 17], "label": "Deposit", "align": "right"},
    {"field": 6, "rect": [0, 16, 48, 17], "label": "", "align": "center"},
    {"field": 7, "rect": [48, 16, 102, 17], "label": "Type", "align": "center"},
    {"field": 8, "rect": [150, 16, 128, 17], "label": "Category", "align": "center"},
    {"field": 9, "rect": [278, 16, 127, 17], "label": "Memo", "align": "center"},
    {"field": 10, "rect": [405, 16, 197, 17], "label": "Account", "align": "center"},
]

WORKED_STROKES = [
    {"n": 1, "from": [47.5, 24.5], "to": [600, 24.5], "white": 0.85},
    {"n": 2, "from": [47.5, 48], "to": [47.5, 0], "white": 0.85},
    {"n": 3, "from": [149.5, 24.5], "to": [149.5, 0], "white": 0.85},
    {"n": 4, "from": [501.5, 24.5], "to": [501.5, 0], "white": 0.85},
    {"n": 5, "from": [149.5, 24.5], "to": [149.5, 48], "white": 0.85},
    {"n": 6, "from": [277.5, 24.5], "to": [277.5, 48], "white": 0.85},
    {"n": 7, "from": [404.5, 24.5], "to": [404.5, 48], "white": 0.85},
    {"n": 8, "from": [404.5, 24.5], "to": [404.5, 0], "white": 0.85},
    {"n": 9, "from": [0, 47.5], "to": [600, 47.5], "white": 0.65},
]


def layout(**changes):
    request = dict(WORKED)
    request.update(changes)
    return request


def main():
    probe = sys.argv[1]
    check = Checks()

    worked, hidden, fresh, no_icons, taller = ask(probe, [
        WORKED,
        layout(showDetails=False),
        {"op": "template.layout"},
        layout(showTransactionIcons=False, points=[[0, 0], [1, 20], [105, 5], [106, 5]]),
        layout(headerRowHeight=20, points=[[100, 16], [100, 17], [100, 19], [100, 36]]),
    ])
    result = worked.get("result", {})
    check("worked example answers", worked.get("ok"))
    check("editor height 143", result.get("editorHeight") == 143 and type(result.get("editorHeight")) is int)
    for name, rect in WORKED_FRAMES.items():
        check(f"worked {name}", result.get("frames", {}).get(name) == rect)
    check("exactly the sixteen frames", sorted(result.get("frames", {})) == sorted(WORKED_FRAMES))
    check("extra height 0, nothing written", result.get("lineItemTableExtraHeight") == 0
          and result.get("defaultWrites") == 0)
    check("worked header", result.get("header") == WORKED_HEADER)
    # Lowest number first where rows share a line; right and bottom edges outside.
    check("worked hits", result.get("hits") == [1, 2, 3, 4, 5, 5, 0, 2, 7, 6, 8, 9, 10, 0])
    check("worked strokes", result.get("strokes") == WORKED_STROKES)

    frames = hidden["result"]["frames"]
    check("details hidden: height 70", hidden["result"]["editorHeight"] == 70)
    check("details hidden: buttons side by side", frames["commitButtonFrame"] == [503, 49, 95, 17]
          and frames["revertButtonFrame"] == [406, 49, 95, 17])
    check("a fresh helper answers 48", fresh.get("ok") and fresh["result"]["editorHeight"] == 48
          and fresh["result"]["defaultWrites"] == 0)

    result = no_icons["result"]
    frames = result["frames"]
    check("no icons: date and type at 4", frames["dateFrame"][0] == 4 and frames["transactionTypeFrame"][0] == 4)
    check("no icons: image without width", frames["imageFrame"] == [0, 1, 0, 46])
    check("no icons: table at 22, width from 4", frames["lineItemTableFrame"] == [22, 47, 399, 88])
    check("no icons: fields 1, 6 not drawn", [s["field"] for s in result["header"]] == [2, 3, 4, 5, 7, 8, 9, 10])
    check("no icons: Date, Type from 0", result["header"][0]["rect"] == [0, 0, 106, 17]
          and result["header"][4]["rect"] == [0, 16, 106, 17])
    check("no icons: fields 1, 6 not hit", result["hits"] == [2, 7, 2, 3])
    check("no icons: line 1 from 0, no line 2", [s["n"] for s in result["strokes"]] == [1, 3, 4, 5, 6, 7, 8, 9]
          and result["strokes"][0]["from"] == [0, 24.5])

    result = taller["result"]
    check("row height 20: lower row 19 down", result["header"][5]["rect"] == [0, 19, 48, 17]
          and result["header"][2]["rect"] == [150, 0, 255, 17])
    # Labels stay 17 high: between them lies a gap that hits nothing.
    check("row height 20: hits", result["hits"] == [2, 0, 7, 0])

    # Heights in turn from an unset default: negatives store 0, an equal one writes nothing.
    cases = [([-10], 0, 0), ([25], 25, 1), ([25, 25], 25, 1), ([25, 12.5, -3], 0, 3), ([0, 0, 7], 7, 1)]
    answers = ask(probe, [layout(extraHeight=heights) for heights, _, _ in cases] + [layout(extraHeight=40)])
    for (heights, stored, writes), answer in zip(cases, answers):
        check(f"extra heights {heights}: stores {stored}", answer["result"]["lineItemTableExtraHeight"] == stored)
        check(f"extra heights {heights}: {writes} writes", answer["result"]["defaultWrites"] == writes)
    forty = answers[-1]["result"]
    check("one number is one height", forty["lineItemTableExtraHeight"] == 40 and forty["editorHeight"] == 183
          and forty["frames"]["lineItemTableFrame"][3] == 128 and forty["frames"]["commitButtonFrame"][1] == 162)

    bad = [
        layout(width="600"),
        layout(offset=[0]),
        layout(offset="0,1"),
        layout(showDetails=1),
        layout(showTransactionIcons="yes"),
        layout(extraHeight=["10"]),
        layout(extraHeight={"a": 1}),
        layout(headerRowHeight=0),
        layout(headerRowHeight=True),
        layout(points=[[1]]),
        layout(points=[1, 2]),
        layout(points={"x": 1}),
    ]
    answers = ask(probe, bad + [WORKED])
    for request, answer in zip(bad, answers):
        check(f"malformed: {json.dumps(request)}", not answer.get("ok")
              and answer["error"]["domain"] == "MirvoProbe" and answer["error"]["code"] == 1)
    check("answers on after bad requests", answers[-1] == worked)

    # The user's own preferences would hide the pictures and heighten the
    # splits; the answer must not show them, and nothing is written.
    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "config", "Unknown Organization")
        os.makedirs(folder)
        settings = os.path.join(folder, "mirvo-probe.ini")
        content = b"[General]\nRegisterImageColumnHidden=true\nTransactionTemplateEditorDetailsViewAdditionalHeight=300\n"
        with open(settings, "wb") as f:
            f.write(content)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        requests = [{"op": "template.layout", "width": 600, "showDetails": True},
                    layout(extraHeight=[250])]
        done = subprocess.run([probe], input="".join(json.dumps(r) + "\n" for r in requests).encode(),
                              stdout=subprocess.PIPE, env=env, timeout=60)
        first, second = [json.loads(line) for line in done.stdout.decode().splitlines()]
        check("pictures from an unset default", first["result"]["frames"]["imageFrame"] == [0, 0, 46, 46])
        check("extra height from an unset default", first["result"]["frames"]["lineItemTableFrame"][3] == 88
              and second["result"]["frames"]["lineItemTableFrame"][3] == 338 and second["result"]["defaultWrites"] == 1)
        with open(settings, "rb") as f:
            check("defaults file unchanged", f.read() == content)
        listed = sorted(os.path.relpath(os.path.join(d, n), home) for d, _, names in os.walk(home) for n in names)
        check("nothing else written", listed == [os.path.relpath(settings, home)])

    return check.report("template layout ops")


if __name__ == "__main__":
    sys.exit(main())
