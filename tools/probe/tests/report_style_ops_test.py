#!/usr/bin/env python3
"""The report style, titles and legends through the probe: every role's size,
colour, alignment and line limit, the named colours and row heights, the
palettes against their shipped files (keys sorted as plain strings, indexes
wrapping), legend columns, sizes and hits worked out here from the fitting
rules, and title heights in whole lines of the real font.
Run as: report_style_ops_test.py <probe> <palette folder>."""
import math
import os
import re
import sys

from probe_client import Checks, ask

BLACK = "#000000ff"
GREEN = "#4b6453ff"  # 75, 100, 83
ROLES = {
    "reportMainTitle": (16, BLACK, 2, 1),
    "reportSubtitle": (13, "#555555ff", 2, 2),
    "reportParagrpah": (12, BLACK, None, None),
    "reportPageHeader": (11, BLACK, None, None),
    "reportPageFooter": (11, BLACK, None, None),
    "reportChartTitle": (13, GREEN, 2, 2),
    "reportChartLegend": (13, BLACK, None, None),
    "reportChartAxis": (11, BLACK, None, None),
    "reportTableTitle": (13, GREEN, 2, 1),
    "reportTableColumnHeader": (11, "#402e0aff", None, None),
    "reportTableValue": (11, BLACK, None, None),
}
NAMED = {
    "reportMainTitleColor": BLACK,
    "reportSubtitleColor": "#555555ff",
    "reportChartTitleColor": GREEN,
    "reportTableTitleTextColor": GREEN,
    "reportTableTitleBackgroundColor": "#ffffffff",
    "reportTableColumnHeaderTextColor": "#402e0aff",
    "reportTableColumnHeaderBackgroundColor": "#d1c397ff",
    "reportTableValueTextColor": BLACK,
    "reportTableSummaryRowBackgroundColor": "#fdf8e9ff",
    "reportTableSubtotalRowBackgroundColor": "#fbefc7ff",
    "reportTableTotalRowBackgroundColor": "#f9e7abff",
    "reportTableGainBackgroundColor": "#00f2131a",
    "reportTableLossBackgroundColor": "#ff000033",
    "reportTableColumnHeaderRowHeight": 20,
    "reportTableDataRowHeight": 20,
}
NOT_FOUND = None


def palette(path):
    """The colours of a palette file in the order of its keys."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^(\S.*?)\s+#([0-9a-fA-F]{6})$", line.strip())
            if match:
                entries.append((match.group(1), "#" + match.group(2).lower() + "ff"))
    return [color for _, color in sorted(entries)]


def fit(widths, width):
    """Legend columns for entries of text widths, as the legend fits them."""
    n, columns = len(widths), len(widths)
    while True:
        result, room, failed = [], 0, None
        columns = max(columns, 1)
        for i, w in enumerate(widths):
            c = i % columns
            room = width if c == 0 else room - 10
            w += 16
            if not room > w:
                failed = i
                break
            if len(result) <= c:
                room -= w
                result.append(w)
            elif w > result[c]:
                room -= w
                result[c] = w
                if any(sum(result[:k + 1]) + 10 * (k + 1) > width for k in range(len(result))):
                    failed = columns - 1
                    break
            else:
                room -= result[c]
        if failed is None:
            return result
        if columns <= 1:
            return [width] + result[1:] if result else [width]
        columns = failed % columns
        if columns:
            rows = -(-n // columns)
            columns = min(columns, -(-n // rows))


def main(probe, palettes):
    check = Checks()
    assets = palette(os.path.join(palettes, "asset_colors"))
    liabilities = palette(os.path.join(palettes, "liability_colors"))
    check("twelve colours a palette", len(assets) == 12 and len(liabilities) == 12)

    requests = [
        {"op": "report.style", "assetIndexes": [0, 12, 25], "liabilityIndexes": [0, 12, 25, 11]},
        {"op": "report.style"},
        {"op": "report.style", "assetIndexes": [-1]},
        {"op": "report.style", "liabilityIndexes": [1.5]},
        {"op": "report.style", "assetIndexes": 3},
    ]
    legend_cases = [
        # name, sizes, width, points, expected hits
        # Columns at 41 to 107, 117 to 183 and 193 to 259, centred in 300.
        ("one row", [[50, 15]] * 3, 300, [[41, 7], [100, 7], [112, 7], [118, 7], [259, 14], [20, 7], [260, 7]],
         [0, 0, NOT_FOUND, 1, 2, NOT_FOUND, NOT_FOUND]),
        ("rebalanced", [[50, 15]] * 5, 200, [[29, 0], [100, 1], [106, 1], [60, 16], [150, 40], [10, 5], [60, 45]],
         [0, NOT_FOUND, 1, 2, NOT_FOUND, NOT_FOUND, NOT_FOUND]),
        ("too wide", [[400, 15]], 300, [[0, 0], [299, 14]], [0, 0]),
        ("too wide among others", [[50, 15], [400, 15], [50, 15]], 300, [[150, 40]], [2]),
        ("widened", [[20, 15], [100, 15], [150, 15], [20, 15]], 200, [], []),
        ("never laid out", [[50, 15], [50, 15]], 0, [[0, 0]], [NOT_FOUND]),
        ("nothing", [], 300, [[150, 0]], [NOT_FOUND]),
        ("fractions", [[50.2, 15.5], [50.2, 15.5]], 300, [], []),
    ]
    for _, sizes, width, points, _ in legend_cases:
        requests.append({"op": "report.legend", "width": width, "sizes": sizes, "points": points})
    texts = ["Checking", "Savings", "Brokerage", "House", "Car Loan"]
    requests += [
        {"op": "report.legend", "width": 2000, "texts": texts},
        {"op": "report.legend", "width": 180, "texts": texts, "points": [[-5, 0]]},
        {"op": "report.legend", "width": 300},
        {"op": "report.legend", "width": 300, "sizes": [[50]]},
        {"op": "report.legend", "width": 300, "sizes": [], "texts": []},
        {"op": "report.legend", "width": 300, "texts": [3]},
        {"op": "report.legend", "sizes": []},
    ]
    long_title = "Income and expenses of every account of the household, month by month, from January to December"
    requests += [
        {"op": "report.title", "text": long_title, "width": 200},
        {"op": "report.title", "text": long_title, "width": 200, "maxLines": 0},
        {"op": "report.title", "text": long_title, "width": 200, "maxLines": 1},
        {"op": "report.title", "text": long_title, "width": 200, "role": "table"},
        {"op": "report.title", "text": "Net Worth", "width": 200},
        {"op": "report.title", "text": None, "width": 200},
        {"op": "report.title", "text": long_title, "width": 5000},
        {"op": "report.title", "text": "x"},
        {"op": "report.title", "text": "x", "width": 10, "maxLines": -1},
        {"op": "report.title", "text": "x", "width": 10, "role": "pie"},
    ]
    answers = ask(probe, requests)

    # report.style
    first = answers[0].get("result", {})
    roles = first.get("roles", {})
    check("roles: the eleven stems", sorted(roles) == sorted(ROLES))
    for stem, (size, color, alignment, max_lines) in ROLES.items():
        check(f"role {stem}", roles.get(stem) == {"size": size, "color": color, "alignment": alignment,
                                                  "maxLines": max_lines})
    for name, value in NAMED.items():
        check(f"named {name}", first.get(name) == value)
    check("asset colours wrap", first.get("assetColors") == [assets[0], assets[0], assets[1]])
    check("liability colours wrap",
          first.get("liabilityColors") == [liabilities[0], liabilities[0], liabilities[1], liabilities[11]])
    whole = answers[1].get("result", {})
    check("whole palettes in key order", whole.get("assetColors") == assets and whole.get("liabilityColors") == liabilities)
    check("palettes apart", not set(assets) & set(liabilities))
    for index in (2, 3, 4):
        check(f"style malformed {index}", answers[index].get("error", {}).get("code") == 1)

    # report.legend with given sizes
    at = 5
    for name, sizes, width, points, hits in legend_cases:
        result = answers[at].get("result", {})
        at += 1
        widths = fit([w for w, _ in sizes], width)
        columns = len(widths)
        row_height = sizes[-1][1] if sizes else 0
        rows = -(-len(sizes) // columns) if columns else 0
        actual = math.ceil(sum(widths) + 10 * (columns - 1)) if columns else 0
        check(f"legend {name}: widths", result.get("widths") == widths)
        check(f"legend {name}: row height", result.get("rowHeight") == row_height)
        check(f"legend {name}: size", result.get("size") == [width, math.ceil(rows * row_height)])
        check(f"legend {name}: actual width", result.get("actualWidth") == actual)
        check(f"legend {name}: hits", result.get("hits") == hits)
    one_row = answers[5].get("result", {})
    check("three entries of 50 in 300", one_row.get("widths") == [66, 66, 66] and one_row.get("actualWidth") == 218)

    # report.legend with real text: one row when there is room, more rows when not
    wide = answers[at].get("result", {})
    narrow = answers[at + 1].get("result", {})
    check("texts: one column each", len(wide.get("widths", [])) == 5
          and all(w > 16 for w in wide.get("widths", [])) and wide.get("rowHeight", 0) >= 13)
    check("texts: one row", wide.get("size") == [2000, math.ceil(wide.get("rowHeight", 0))])
    check("texts: fewer columns when narrow", 0 < len(narrow.get("widths", [])) < 5)
    refit = fit([w - 16 for w in wide.get("widths", [])], 180)
    check("texts: refit narrow", len(narrow.get("widths", [])) == len(refit)
          and all(abs(a - b) < 1e-6 for a, b in zip(narrow.get("widths", []), refit)))
    check("texts: outside", narrow.get("hits") == [NOT_FOUND])
    for index in range(at + 2, at + 7):
        check(f"legend malformed {index}", answers[index].get("error", {}).get("code") == 1)
    at += 7

    # report.title
    titles = [answers[at + i].get("result", {}) for i in range(7)]
    line = titles[0].get("lineHeight", 0)
    check("title: a line of the chart title face", line >= 13)
    check("title: two lines at most", titles[0].get("size") == [200, math.ceil(2 * line)])
    unlimited = titles[1].get("size", [0, 0])[1]
    check("title: every line without a limit", unlimited >= math.ceil(3 * line)
          and any(unlimited == math.ceil(k * line) for k in range(3, 10)))
    check("title: one line", titles[2].get("size") == [200, math.ceil(line)])
    check("title: a table title takes one line", titles[3].get("size") == [200, math.ceil(line)])
    check("title: short", titles[4].get("size") == [200, math.ceil(line)])
    check("title: none is an empty line", titles[5].get("size") == [200, math.ceil(line)])
    check("title: wide enough for one line", titles[6].get("size") == [5000, math.ceil(line)])
    for index in range(at + 7, at + 10):
        check(f"title malformed {index}", answers[index].get("error", {}).get("code") == 1)

    return check.report("report style ops")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
