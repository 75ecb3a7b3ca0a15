#!/usr/bin/env python3
"""Report text through the probe: a text flowed piece by piece, a line that
crosses the asked height kept whole within the slop and moved on beyond it,
a piece given back whose lines flow into the next, and a fresh start after
invalidating. Expected pieces are worked out here from the line heights the
probe reports. Run as: report_text_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask

LINES = "\n".join(f"Line {n}" for n in range(10))


def text(steps, **fields):
    request = {"op": "report.text", "text": LINES, "role": "paragraph", "width": 200, "steps": steps}
    request.update(fields)
    return request


def near(a, b):
    return abs(a - b) < 1e-6


def piece_is(piece, lines, height, width=200):
    return (piece is not None and piece["lines"] == lines and near(piece["size"][0], width)
            and near(piece["size"][1], height))


def main(probe):
    check = Checks()
    first = ask(probe, [text([])])[0]
    heights = first["result"]["lineHeights"]
    check("ten lines of one height", len(heights) == 10 and all(near(h, heights[0]) for h in heights))
    line = heights[0]

    steps = [
        {"layout": [2.5 * line, 0.6 * line]},  # line 2 crosses within the slop: kept
        {"layout": [1.5 * line, 0.4 * line]},  # line 4 crosses beyond it: moved on
        {"layout": [0, line]},                 # no height, one line of slop: line 4
        {"remove": 1},                         # line 3 flows into the last piece
        {"layout": [100 * line, 0]},           # the rest
        {"layout": [10 * line, 0]},            # nothing left
        {"invalidate": True},
        {"layout": [1.5 * line, 0]},
    ]
    answer = ask(probe, [text(steps)])[0]
    check("flow answers", answer.get("ok") is True)
    got = answer["result"]["steps"] if answer.get("ok") else [{}] * len(steps)
    check("kept within the slop", piece_is(got[0].get("piece"), [0, 2], 3 * line))
    check("moved on beyond the slop", piece_is(got[1].get("piece"), [3, 3], line))
    check("one line from no height", piece_is(got[2].get("piece"), [4, 4], line))
    check("three pieces laid out", len(got[2].get("pieces", [])) == 3)
    check("remove makes no piece", got[3].get("piece", 0) is None)
    pieces = got[3].get("pieces", [])
    check("the given-back lines flow on", len(pieces) == 2 and piece_is(pieces[0], [0, 2], 3 * line)
          and piece_is(pieces[1], [3, 3], line))
    check("the rest after the reflowed piece", piece_is(got[4].get("piece"), [4, 9], 6 * line))
    check("nothing left to place", got[5].get("piece", 0) is None and len(got[5].get("pieces", [])) == 3)
    check("invalidate forgets the pieces", got[6].get("pieces") == [])
    check("and starts at the first line", piece_is(got[7].get("piece"), [0, 0], line))

    words = "Income and expenses by category for the whole year. " * 4
    narrow, wide, empty, tall_line = ask(probe, [
        text([{"layout": [1000, 0]}], text=words, width=80),
        text([{"layout": [1000, 0]}], text=words, width=400),
        text([{"layout": [100, 50]}], text=""),
        text([{"layout": [line / 2, line / 4]}]),
    ])
    narrow_lines = len(narrow["result"]["lineHeights"])
    check("a narrow piece breaks more lines", narrow_lines > len(wide["result"]["lineHeights"]) > 0)
    check("the piece holds every broken line",
          narrow["result"]["steps"][0]["piece"]["lines"] == [0, narrow_lines - 1])
    check("empty text: no lines, no piece", empty["result"] == {"lineHeights": [], "steps": [{"piece": None,
                                                                                             "pieces": []}]})
    check("a line taller than height and slop: no piece", tall_line["result"]["steps"][0]["piece"] is None)

    errors = ask(probe, [text([], role="footnote"), text([{"remove": 0}]), text([{"layout": [10]}]),
                         text([{"scroll": 1}]), text([], width=-5)])
    for name, answer in zip(["unknown role", "nothing to remove", "layout without slop", "unknown step",
                             "negative width"], errors):
        check(f"error: {name}", answer.get("ok") is False and answer["error"]["domain"] == "MirvoProbe")

    return check.report("report.text")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
