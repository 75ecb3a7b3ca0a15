#!/usr/bin/env python3
"""Report charts through the probe: the rounded value axis, a bar chart's
piece, body, slots, stacked segments, grid and hits (none past the first
or last bar), and a pie chart's diameter, layout, slices clockwise from
three o'clock and hits. Run as: report_chart_ops_test.py <probe>."""
import math
import sys

from probe_client import Checks, ask


def near(a, b, tolerance=1e-6):
    return a is not None and b is not None and abs(a - b) <= tolerance


def axis_checks(check, probe):
    cases = [
        ((0, 1234, 6), (0, 1250, 250, 5), [0]),
        ((-350, 1200, 6), (-500, 1500, 500, 4), [1]),
        ((5, 5, 6), (4, 16, 2, 6), []),
        ((1200, -350, 6), (-500, 1500, 500, 4), [1]),
    ]
    answers = ask(probe, [{"op": "report.axis", "min": a, "max": b, "steps": s} for (a, b, s), _, _ in cases])
    for ((a, b, s), expected, origins), answer in zip(cases, answers):
        got = answer.get("result", {})
        check(f"axis {a}..{b}", (got.get("axisMin"), got.get("axisMax"), got.get("stepSize"),
                                 got.get("stepCount")) == expected)
        check(f"axis {a}..{b} origins", got.get("origins") == origins)
        check(f"axis {a}..{b} values", len(got.get("values", [])) == expected[3] + 1
              and got["values"][-1] == expected[1])
    labels = ask(probe, [{"op": "report.axis", "min": 0, "max": 1234, "steps": 6}])[0]["result"]["labels"]
    check("axis labels with %g", labels == ["0", "250", "500", "750", "1000", "1250"])
    nan = ask(probe, [{"op": "report.axis", "min": "NaN", "max": 10, "steps": 6}])[0].get("result", {})
    check("an axis of no number is all 0", (nan.get("axisMin"), nan.get("axisMax"), nan.get("stepSize"),
                                            nan.get("stepCount")) == (0, 0, 0, 0))
    bad = ask(probe, [{"op": "report.axis", "min": "low", "max": 10}])[0]
    check("a minimum that is no number is refused", bad.get("ok") is False)


def bar(**fields):
    request = {"op": "report.bar", "legend": True, "clicks": True}
    request.update(fields)
    return ask(probe_path, [request])[0]


def bar_checks(check):
    short = bar(size=[400, 200], offer=[400, 150, 49], values=[[1]], axis=[0, 1, 6])
    check("no piece below 200 with the slop", short.get("ok") is True and short["result"]["piece"] is None)
    tall = bar(size=[400, 200], offer=[400, 700, 0], values=[[1]], axis=[0, 1, 6])
    check("a piece of 200 whatever is offered", tall["result"]["piece"] == [400, 200])

    # One group in a body 300 wide.
    probe_y = bar(size=[400, 200], values=[[10]], axis=[0, 10, 6])["result"]["yAxisLabelWidth"]
    one = bar(size=[probe_y + 300, 200], values=[[10]], axis=[0, 10, 6])["result"]
    body = one["body"]
    check("body right of the value labels under the title",
          near(body[0], one["yAxisLabelWidth"]) and near(body[1], one["titleHeight"])
          and near(body[2], 300) and near(body[3], 200 - one["legendHeight"] - one["titleHeight"] - 50))
    check("one group: slot of 100", near(one["slot"], 100))
    seg = one["segments"][0]["rect"] if one["segments"] else [0, 0, 0, 0]
    check("the bar spans body.x + 100 to + 200",
          near(seg[0], math.floor(body[0] + 100)) and near(seg[2], 100))

    stacked = bar(size=[400, 300], values=[[5, -3, 2]], axis=[-5, 10, 6])["result"]
    rects = {(s["group"], s["item"]): s["rect"] for s in stacked["segments"]}
    b = stacked["body"]
    bottom = b[1] + b[3]

    def y_of(v):
        return bottom - math.floor(b[3] * (v + 5) / 15)
    check("item 0 from zero up to 5", near(rects[(0, 0)][1] + rects[(0, 0)][3], y_of(0), 1)
          and near(rects[(0, 0)][1], y_of(5), 1))
    check("item 1 hangs below zero", near(rects[(0, 1)][1], y_of(0), 1) and near(rects[(0, 1)][1] + rects[(0, 1)][3],
                                                                                  y_of(-3), 1))
    check("item 2 stacks on item 0", near(rects[(0, 2)][1] + rects[(0, 2)][3], rects[(0, 0)][1], 1))
    check("net line at 4", near(stacked["netY"][0], y_of(4)))
    grid = stacked["grid"]
    check("grid from -5 to 10 with the zero line black",
          [g["label"] for g in grid] == ["-5", "0", "5", "10"] and [g["origin"] for g in grid] == [False, True,
                                                                                                  False, False])

    # Three groups in a body 700 wide: bars at 100, 300 and 500.
    y3 = bar(size=[400, 300], values=[[1], [2], [3]], axis=[0, 3, 6])["result"]["yAxisLabelWidth"]
    width = y3 + 700
    first = bar(size=[width, 300], values=[[1], [2], [3]], axis=[0, 3, 6])["result"]
    bx, by, bw, bh = first["body"]
    mid = by + bh - 2
    xs = [0, 50, 150, 550, 650, 699.5]
    hits = bar(size=[width, 300], values=[[1], [2], [3]], axis=[0, 3, 6],
               points=[[bx + x, mid] for x in xs])["result"]["hits"]
    check("groups only over their bars, none past the ends",
          [h["group"] for h in hits] == [None, None, 0, 2, None, None])
    check("the item under the point", hits[2]["item"] == 0 and hits[2]["clicked"] is True)

    no_plot = bar(size=[400, 60], values=[[4, -2]], axis=[0, 10, 6], points=[[200, 30]])
    check("a body without height draws and hits nothing",
          no_plot.get("ok") is True and no_plot["result"]["segments"] == [] and no_plot["result"]["grid"] == []
          and no_plot["result"]["hits"][0]["group"] is None)
    no_range = bar(size=[400, 300], values=[[4]], axis=["NaN", "NaN", 6], points=[[200, 150]])
    check("an axis without range draws nothing", no_range.get("ok") is True
          and no_range["result"]["segments"] == [] and no_range["result"]["hits"][0]["group"] is None)
    no_legend = bar(size=[400, 200], values=[[1]], axis=[0, 1, 6], legend=False)["result"]
    check("without a legend the body ends 50 above the bottom",
          no_legend["legendHeight"] == 0 and near(no_legend["body"][1] + no_legend["body"][3], 150))


def pie(**fields):
    request = {"op": "report.pie"}
    request.update(fields)
    return ask(probe_path, [request])[0]


def pie_checks(check):
    for expanse, width, diameter in [(0, 500, 180), (0, 150, 150), (240, 500, 240)]:
        got = pie(values=[1, 2], offer=[width, 2000, 0], expanse=expanse)["result"]
        check(f"diameter {diameter} at width {width}", got["piece"]["diameter"] == diameter)
    narrow = pie(values=[1, 2], offer=[300, 2000, 0], layoutHorizontal=True)["result"]
    check("300 wide falls back to vertical", narrow["piece"]["horizontal"] is False and near(
        narrow["piece"]["size"][1], 180 + narrow["titleHeight"] + narrow["legendHeight"]))
    wide = pie(values=[1, 2], offer=[400, 2000, 0], layoutHorizontal=True)["result"]
    check("400 wide lies beside its texts", wide["piece"]["horizontal"] is True and wide["piece"]["size"] == [400, 180]
          and wide["chartFrame"] == [0, 0, 180, 180])
    tight = pie(values=[1, 2], offer=[400, 100, 0])["result"]
    check("no piece where it does not fit", tight["piece"] is None)

    frame = pie(values=[1, 1, 2], offer=[400, 2000, 0])["result"]
    check("slices 0-90, 90-180, 180-360", frame["slices"] == [[0, 90], [90, 180], [180, 360]])
    x, y, w, h = frame["chartFrame"]
    cx, cy = x + w / 2, y + h / 2
    hits = pie(values=[1, 1, 2], offer=[400, 2000, 0],
               points=[[cx + 40, cy + 20], [cx - 40, cy + 20], [cx, cy - 40], [cx + 95, cy]])["result"]["hits"]
    check("clockwise from three o'clock", hits == [0, 1, 2, None])
    empty = pie(values=[0, 0], offer=[400, 2000, 0], points=[[cx, cy]])["result"]
    check("a total of 0: no slices, no hits", empty["slices"] == [] and empty["hits"] == [None])


def main(probe):
    global probe_path
    probe_path = probe
    check = Checks()
    axis_checks(check, probe)
    bar_checks(check)
    pie_checks(check)
    return check.report("report charts")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
