#!/usr/bin/env python3
"""The XY graph's layers, axes, labels, data-set geometry and the position
graph's click strips, without a window.
Run as: xy_graph_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask


def series(values, start_day=1):
    return [{"x": f"2025-01-{start_day + i:02d}T00:00:00Z", "y": str(v) if v is not None else None}
            for i, v in enumerate(values)]


def main():
    probe = sys.argv[1]
    check = Checks()
    plain = {"op": "graph.xy", "bounds": [640, 200], "locale": "en_US", "timeZone": "UTC"}
    answers = ask(probe, [
        dict(plain, drawsHeader=False, fill=True, xTicks=6, dataSets=[series([12.5, -50, 100])]),
        dict(plain, drawsHeader=True, dataSets=[series([10, 20])]),
        dict(plain, dataSets=[]),
        dict(plain, bars=True, dataSets=[series([0, 5])]),
        dict(plain, bars=True, dataSets=[series([7])]),
        dict(plain, dataSets=[series([7])]),
        dict(plain, dataSets=[series([5, 10, None, 20])]),
        dict(plain, dataSets=[series([-5, -10])]),
        dict(plain, dataSets=[series([1, 2], start_day=10), series([3, 4], start_day=5)], xTicks=2),
        dict(plain, bars=True, dataSets=[series([1, 2, 3, 4])], xTicks=4),
    ])
    r = [a.get("result", {}) for a in answers]
    check(f"without a header the main layer runs from 0.1H to the top: {r[0].get('mainLayer')}",
          r[0].get("mainLayer") == [0, 20, 640, 180] and r[0].get("reflectionLayer") == [0, -160, 640, 180])
    check(f"with a header from 0.2H to 28 below the top: {r[1].get('mainLayer')}",
          r[1].get("mainLayer") == [0, 40, 640, 132] and r[1].get("shadedLayer") == [0, -40, 640, 52])
    check(f"axes inset 70 x 20: {r[0].get('axesRect')}", r[0].get("axesRect") == [70, 20, 500, 140])
    check(f"x axis at the value zero: {r[0].get('xAxisY')}", abs(r[0].get("xAxisY", 0) - (20 + 50 * 140 / 150)) < 1e-9)
    check(f"six x ticks at equal steps: {r[0].get('xTickXs')}", r[0].get("xTickXs") == [70, 170, 270, 370, 470, 570])
    check(f"five y ticks and labels from min to max: {r[0].get('yLabels')}",
          r[0].get("yTickYs") == [20, 55, 90, 125, 160]
          and r[0].get("yLabels") == ["-50.00", "-12.50", "25.00", "62.50", "100.00"])
    check(f"date labels in the short style: {r[0].get('xLabels')}",
          r[0].get("xLabels") == ["1/1/25", "1/1/25", "1/1/25", "1/2/25", "1/2/25", "1/3/25"])
    points = r[0].get("dataSets", [{}])[0].get("points", [])
    check(f"points spread by index across the axes: {points}",
          [p[0] for p in points] == [70, 320, 570] and abs(points[2][1] - 160) < 1e-9)
    check(f"no data: zero labels and the axis at the bottom: {r[2]}",
          r[2].get("yLabels") == ["0.00"] * 5 and r[2].get("xAxisY") == r[2].get("axesRect", [0, 0])[1]
          and r[2].get("xLabels") == [])
    bars = r[3].get("dataSets", [{}])[0].get("barRects", [])
    check(f"a zero value keeps a hit rectangle without height: {bars}",
          len(bars) == 2 and bars[0][3] == 0 and bars[1][3] > 0)
    one_bar = r[4].get("dataSets", [{}])[0].get("barRects", [])
    check(f"one value: the bar's step is half the width: {one_bar}",
          one_bar == [[70, 20, 500, 92]] and r[4].get("barWidth") == 500)
    one_point = r[5].get("dataSets", [{}])[0].get("points", [])
    check(f"one value: the line's point at the left edge: {one_point}", one_point and one_point[0][0] == 70)
    skipped = r[6].get("dataSets", [{}])[0].get("points", [])
    check(f"a missing y is left out: {skipped}", len(skipped) == 3)
    negative = r[7]
    check(f"only negative values: the x axis on the top edge: {negative.get('xAxisY')}",
          negative.get("xAxisY") == negative.get("axesRect", [0, 0, 0, 0])[1] + negative.get("axesRect", [0, 0, 0, 0])[3])
    check(f"the x range runs from the earliest first x to the latest last: {r[8].get('xLabels')}",
          r[8].get("xLabels") == ["1/5/25", "1/11/25"])
    check(f"bar date labels name section middles: {r[9].get('xLabels')}",
          r[9].get("xLabels") and r[9]["xLabels"][0] == "1/1/25" and r[9].get("labelEvery") in (1, 2))

    # The position graph: 10 points over an axes 500 wide (bounds 640 wide).
    ten, = ask(probe, [dict(plain, drawsHeader=False, fill=True, nodes=False, xTicks=6,
                            dataSets=[series([i * 3.4 - 300 for i in range(10)])],
                            positionClicks=[[70 + 3 * 500 / 9 + 20, 100], [70 + 3 * 500 / 9 + 30, 100],
                                            [70 + 4.5 * 500 / 9 - 0.5, 100], [70 + 4.5 * 500 / 9 + 0.5, 100],
                                            [70.5, 100], [569.5, 100], [300, 199], [300, 35], [60, 100],
                                            [580, 100]])])
    picks = ten.get("result", {}).get("selectedCards")
    check(f"strips reach halfway to the neighbours, the ends to the axes: {picks}",
          picks == [3, 4, 4, 5, 0, 9, 4, None, None, None])
    return check.report("xy graph ops")


if __name__ == "__main__":
    sys.exit(main())
