#!/usr/bin/env python3
"""The price graph's layout and hit rules through the probe: what one redraw
draws, where clicks, keys and drags move the selection, and how the selection
scrolls into view. Expected numbers are worked out here from the graph's
rules (10 points a price, bars at 2.5 + 10 i, plot height 15 below the top,
ruler inset 15). Run as: hi_lo_close_graph_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask


def ten_points():
    return [[10 + i, 20 + i, 30 + i, 5 + i] for i in range(10)]


def graph(**fields):
    request = {"op": "graph.layout", "points": ten_points(), "min": 0, "max": 100, "sections": [3, 2, 5],
               "height": 200, "visible": [0, 400], "selectedIndex": 5, "events": []}
    request.update(fields)
    return request


def plot_y(value, height=200, axis_min=0, axis_max=100):
    return (height - 15) * (value - axis_min) / (axis_max - axis_min) + 0.5


def main(probe):
    check = Checks()
    cases = [
        ("clicks and keys", graph(events=[{"click": 20}, {"key": "left"}, {"drag": [52, -25]}])),
        ("drag from the bar", graph(events=[{"drag": [52, -25]}])),
        ("no points", graph(points=[], sections=[2], selectedIndex=4, events=[{"key": "right"}, {"click": 5}])),
        ("one point", graph(points=[[1, 2, 3, 0.5]], sections=[1], selectedIndex=0)),
        ("ends beep", graph(selectedIndex=9, events=[{"key": "right"}, {"key": "up"}, {"click": 102.5},
                                                     {"key": "left"}, {"key": "down"}])),
        ("scrolls", graph(points=[[1, 2, 3, 0]] * 100, sections=[50, 50], visible=[0, 200], selectedIndex=18,
                          events=[{"key": "right"}, {"key": "right"}])),
        ("visible kept in the frame", graph(visible=[300, 200])),
        ("not a point", graph(points=[[1, 2, 3]])),
        ("not an event", graph(events=[{"wheel": 3}])),
        ("no height", {k: v for k, v in graph().items() if k != "height"}),
    ]
    answers = dict(zip([name for name, _ in cases], ask(probe, [request for _, request in cases])))

    first = answers["clicks and keys"]["result"]
    check("frame 10 a price", first["frameWidth"] == 100)
    check("axis of 0 to 100 in four steps",
          first["axis"] == {"min": 0, "max": 100, "step": 25, "stepCount": 4})
    check("every price drawn", [b["x"] for b in first["bars"]] == [2.5 + 10 * i for i in range(10)])
    bar = first["bars"][5]
    check("bar heights", [bar["open"], bar["close"], bar["high"], bar["low"]]
          == [plot_y(15), plot_y(25), plot_y(35), plot_y(10)])
    check("bands", first["bands"] == [{"x": 2, "width": 30, "shaded": False}, {"x": 32, "width": 20, "shaded": True},
                                      {"x": 52, "width": 50, "shaded": False}])
    check("ruler", first["ruler"] == [{"y": 15 + 170 * i / 4, "label": f"{25 * i:.2f}"} for i in range(5)])
    # 20 is three widths left of the bar at 52.5; the drag starts far from the
    # bar, which then stands at 12.5.
    check("click, key and a drag away from the bar",
          (first["selectedIndex"], first["delegateCalls"], first["beeps"]) == (1, [2, 1], 0))

    drag = answers["drag from the bar"]["result"]
    check("a drag of 25 moves two prices at once", (drag["selectedIndex"], drag["delegateCalls"]) == (3, [3]))

    empty = answers["no points"]["result"]
    check("no points: none selected, told once", (empty["selectedIndex"], empty["delegateCalls"]) == (-1, [-1]))
    check("no points: the frame keeps its width", empty["frameWidth"] == 400)
    check("no points: only the bands", (empty["bars"], empty["bands"]) == ([], [{"x": 2, "width": 20, "shaded": False}]))
    check("no points: keys and clicks beep", empty["beeps"] == 2)

    one = answers["one point"]["result"]
    check("one point", (one["frameWidth"], [b["x"] for b in one["bars"]]) == (10, [2.5]))

    ends = answers["ends beep"]["result"]
    check("past the last price beeps", (ends["beeps"], ends["delegateCalls"], ends["selectedIndex"]) == (3, [8, 7], 7))

    scrolled = answers["scrolls"]["result"]
    check("scrolled: told of each step", scrolled["delegateCalls"] == [19, 20])
    # The second step scrolls the visible rectangle to 12.5: prices 1 to 20.
    check("scrolled: only what shows is drawn", [b["x"] for b in scrolled["bars"]] == [12.5 + 10 * i for i in range(20)])
    check("scrolled: a band out of view is not shaded",
          scrolled["bands"] == [{"x": 2, "width": 500, "shaded": False}, {"x": 502, "width": 500, "shaded": False}])

    kept = answers["visible kept in the frame"]["result"]
    check("visible rectangle kept in the frame", len(kept["bars"]) == 10)

    for name in ("not a point", "not an event", "no height"):
        answer = answers[name]
        check(name + " is malformed", not answer["ok"] and answer["error"]["code"] == 1)
    return check.report("graph.layout")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
