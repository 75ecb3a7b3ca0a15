#!/usr/bin/env python3
"""The line chart through the probe: groups of points per 4 points of plot
width, the mappings between points and x, a group's lowest low, highest high
and last value, the page it needs, the indicator dragged and clamped with one
report per move, and the detail boxes beside it. Expected figures are worked
out here from the plot and heights the probe reports. Run as:
report_line_ops_test.py <probe>."""
import math
import sys

from probe_client import Checks, ask


def ramp(n, base=100):
    return [[base + i % 9 - 1, base + i % 9 + 1, base + i % 9] for i in range(n)]


def line(request):
    request = dict(request)
    request["op"] = "report.line"
    return request


def near(a, b):
    return abs(a - b) < 1e-6


def main(probe):
    check = Checks()
    lines = [{"title": "Checking", "points": ramp(365), "details": ["Balance", "100.00"]},
             {"title": "Savings", "points": ramp(365, 300), "details": ["Balance", "300.00"]}]
    base = ask(probe, [line({"size": [600, 500], "lines": lines, "axis": [0, 500, 6]})])[0]["result"]
    yw = base["body"][0]

    # A plot exactly 400 wide: 365 points in groups of 4.
    request = {"size": [400 + yw, 500], "lines": lines, "axis": [0, 500, 6], "labelPoints": [0, 100, 200],
               "initialPoint": 9}
    first = ask(probe, [line(dict(request, xs=[yw, yw - 1, yw + 400, yw + 401, yw + 9 * 400 / 365 + 0.5],
                                  pointsAt=[365, 366, 0, 73]))])[0]["result"]
    body = first["body"]
    check("plot 400 wide", near(body[2], 400))
    check("groups of 4", first["xStep"] == 4)
    check("x to point", first["pointForX"] == [0, None, 364, None, 8])
    check("point to x", all(near(a, b) for a, b in
                            zip(first["xForPoint"], [yw + 400, -1, yw, yw + 80])))
    check("drawn groups start at 0, 4, ... 364", [g[1] for g in first["groups"] if g[0] == 0]
          == list(range(0, 365, 4)))
    check("the indicator at its initial group, not reported", first["indicator"]["point"] == 8
          and first["lastDetailPoints"] == [])
    boxes = first["boxes"]
    check("a box per line at the indicator's group", [b["line"] for b in boxes] == [0, 1]
          and all(b["point"] == 8 for b in boxes))
    check("boxes as wide as the widest, right of the indicator",
          boxes[0]["size"][0] == boxes[1]["size"][0]
          and all(b["frame"][0] >= first["indicator"]["x"] for b in boxes))
    check("boxes within the plot", all(b["frame"][1] >= body[1] - 1e-9
                                       and b["frame"][1] + b["frame"][3] <= body[1] + body[3] + 1e-9 for b in boxes))

    # The title box stays within the plot; drags clamp and report once a move.
    right = yw + 400
    dragged = ask(probe, [line(dict(request, drag=[yw + 50, yw + 50, right + 30, right + 60]))])[0]["result"]
    check("one report per move", dragged["lastDetailPoints"] == [dragged["lastDetailPoints"][0], 364]
          and len(dragged["lastDetailPoints"]) == 2)
    check("clamped at the right edge", near(dragged["indicator"]["x"], right))
    check("title box ends inside", near(dragged["indicator"]["titleFrame"][0], right - 61))
    check("title box below the plot", near(dragged["indicator"]["titleFrame"][1], body[1] + body[3] + 5))

    # A group of three points on a plot 4 wide: the lowest low, the highest high, the last value.
    narrow = ask(probe, [line({"size": [4 + yw, 500], "axis": [0, 500, 6],
                               "lines": [{"title": "Card", "points": [[5, 9, 7], None, [3, 8, 4]]}]})])[0]["result"]
    check("one group of three", narrow["xStep"] == 3 and narrow["groups"] == [[0, 0, 3, 9, 4]])
    check("no initial point, no indicator", narrow["indicator"] is None and narrow["boxes"] == [])

    # The page: 300 for the plot, the legend and the slanted labels.
    sized = ask(probe, [line(dict(request, offer=[600, 10000, 0]))])[0]["result"]
    needed = 300 + sized["legendHeight"] + sized["labelHeight"]
    check("labels and legend measured", sized["legendHeight"] > 0 and sized["labelHeight"] > 0)
    check("the piece's height", near(sized["piece"][1], needed) and near(sized["piece"][0], 600))
    short, slop = ask(probe, [line(dict(request, offer=[600, needed - 10, 0])),
                              line(dict(request, offer=[600, needed - 10, 10]))])
    check("does not fit without slop", short["result"]["piece"] is None)
    check("fits with slop", slop["result"]["piece"] is not None)

    # Nothing to divide by: a plot 0 wide, no points, an axis without range.
    zero, empty, rangeless = ask(probe, [
        line(dict(request, size=[yw, 500])),
        line({"size": [600, 500], "axis": [0, 500, 6], "labelPoints": [0, 3],
              "lines": [{"title": "None", "points": []}], "initialPoint": 0}),
        line(dict(request, axis=[0, 0, 6], lines=[{"title": "Flat", "points": [[1, 1, 1]] * 5}])),
    ])
    check("plot 0 wide: nothing drawn", zero["ok"] and zero["result"]["xStep"] == 0
          and zero["result"]["groups"] == [] and zero["result"]["boxes"] == [])
    check("no points: no labels, nothing drawn", empty["ok"] and empty["result"]["labelHeight"] == 0
          and empty["result"]["xStep"] == 0 and empty["result"]["boxes"] == [])
    check("flat axis widened: drawn", rangeless["ok"] and rangeless["result"]["xStep"] == 1)

    bad = ask(probe, [line({"size": [600, 500], "lines": [{"title": "x", "points": [[1, 2]]}]}),
                      line({"lines": []})])
    check("malformed point refused", not bad[0]["ok"] and bad[0]["error"]["code"] == 1)
    check("no size and no piece refused", not bad[1]["ok"])
    return check.report("report.line")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
