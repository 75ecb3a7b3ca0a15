#!/usr/bin/env python3
"""The cover flow's perspective layout, its cards' picture geometry and its
selection through input, without a window.
Run as: coverflow_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask

BASE = {"op": "coverflow.layout", "bodySize": [600, 300], "frameHeight": 300, "count": 10, "selected": 4,
        "spacing": [5, 5], "cellSize": [160, 160], "layersToMove": 1, "duration": 0.5,
        "allSublayersNeedLayout": True, "rect": [-78, 0, 600, 300]}


def close(a, b):
    return all(abs(x - y) < 1e-6 for x, y in zip(a, b)) and len(a) == len(b)


def main():
    probe = sys.argv[1]
    check = Checks()
    worked, small, window, long_jump, slow = ask(probe, [
        BASE,
        dict(BASE, bodySize=[600, 100], frameHeight=100),
        # A later quick short step over 200 cards: only those near the selection move.
        dict(BASE, count=200, selected=100, allSublayersNeedLayout=False, cellSize=[150, 150]),
        dict(BASE, count=200, selected=100, allSublayersNeedLayout=False, cellSize=[150, 150], layersToMove=6),
        dict(BASE, count=200, selected=100, allSublayersNeedLayout=False, cellSize=[150, 150], duration=2.0),
    ])
    result = worked.get("result", {})
    cards = {c["index"]: c for c in result.get("cards", [])}
    check(f"worked example: {worked}", result.get("cellSize") == [150, 150] and result.get("left") == -473
          and result.get("scroll") == -78 and result.get("indices") == list(range(10)))
    xs = {i: cards[i]["frame"][0] for i in (2, 3, 4, 5, 6)} if cards else {}
    check(f"cards packed around the selection: {xs}",
          close([xs.get(i, 0) for i in (2, 3, 4, 5, 6)], [-33.625, 8.875, 147, 285.125, 327.625]))
    check("all cards centred vertically", cards and all(c["frame"][1] == 75 for c in cards.values()))
    check("depths", cards and [round(cards[i]["containerZ"], 6) for i in (2, 3, 4, 5, 6)]
          == [-0.02, -0.01, 0, -0.01, -0.02] and cards[4]["imageZ"] == 100 and cards[3]["imageZ"] == 0)
    check("sides", cards and [cards[i]["side"] for i in (3, 4, 5)] == ["left", "center", "right"])
    check(f"never below 64: {small.get('result', {}).get('cellSize')}",
          small.get("result", {}).get("cellSize") == [64, 64])

    def moved(answer):
        return [c["index"] for c in answer.get("result", {}).get("cards", []) if c["laidOut"]]

    near = moved(window)
    # half = 600 / 150 * 2 + 20 = 28 cards either side of the selection.
    check(f"a short quick step moves the window only: {near[:1]}..{near[-1:]}", near == list(range(72, 128)))
    hidden = [c["index"] for c in window.get("result", {}).get("cards", []) if c["hidden"]]
    check("the rest is hidden", hidden == list(range(0, 72)) + list(range(128, 200)))
    check("a step of 6 lays out all", moved(long_jump) == list(range(200)))
    check("a slow step lays out all", moved(slow) == list(range(200)))

    pictures = ask(probe, [
        {"op": "coverflow.picture", "natural": [400, 100], "requested": [256, 256]},
        {"op": "coverflow.picture", "natural": [100, 400], "requested": [256, 256]},
        {"op": "coverflow.picture", "natural": [100, 100], "requested": [160, 160]},
        {"op": "coverflow.picture", "natural": [0, 0], "requested": [300, 400]},
        {"op": "coverflow.picture", "natural": [1000, 1000], "requested": [300, 300]},
    ])
    got = [p.get("result", {}) for p in pictures]
    check(f"landscape takes the width at the bottom: {got[0]}",
          got[0].get("fitted") == [256, 64] and got[0].get("drawRect") == [0, 0, 256, 64])
    check(f"portrait takes the height, centred: {got[1]}", got[1].get("drawRect") == [96, 0, 64, 256])
    check(f"a small request renders 256 and a small square grows: {got[2]}",
          got[2].get("render") == [256, 256] and got[2].get("fitted") == [256, 256])
    check(f"texts under the top edge: {got[3]}", got[3].get("render") == [300, 400]
          and got[3].get("titleRect") == [8, 366, 284, 26] and got[3].get("subtitleRect") == [8, 348, 284, 14])
    check(f"a large square takes the height: {got[4]}", got[4].get("fitted") == [300, 300])

    answers = ask(probe, [
        {"op": "coverflow.select", "count": 10, "steps": [
            {"move": 3}, {"wheel": [0, -2.6]}, {"key": 124}, {"insert": 10}, {"remove": 9},
            {"shift": True, "move": 1}, {"move": -100}, {"insert": 12}, {"wheel": [0.7, 0]}, {"wheel": [1, 1]},
            {"key": 123}, {"capsLock": True, "key": 124}]},
        {"op": "coverflow.select", "count": 0, "steps": [{"move": 1}]},
        {"op": "coverflow.select", "count": 3, "steps": [{"dance": 1}]},
    ])
    states = answers[0].get("result", {}).get("states", [])
    picks = [(s["selected"], s["slider"], s["count"], s["reported"], s["duration"]) for s in states]
    check(f"selection through input: {picks}", picks == [
        (3, 4, 10, True, 0.5), (5, 6, 10, True, 0.5), (6, 7, 10, True, 0.5),
        (10, 11, 11, True, 0.5),  # inserting at the count appends and selects it
        (9, 10, 10, True, 0.5),  # removing the last selects the new last
        (9, 10, 10, True, 2.0),  # past the end: clamped, still told, slow with Shift
        (0, 1, 10, True, 0.5),
        (0, 1, 10, False, 0.5),  # inserting past the count does nothing
        (0, 1, 10, True, 0.5),  # a delta of 0.7 shows the selection again in place
        (0, 1, 10, False, 0.5),  # both deltas: nothing
        (0, 1, 10, True, 0.5), (1, 2, 10, True, 2.0)])
    empty = answers[1].get("result", {}).get("states", [])
    check(f"no cards: selection 0, still told: {empty}", empty and empty[0]["selected"] == 0 and empty[0]["reported"])
    check("an unknown step is refused", not answers[2].get("ok"))
    return check.report("cover flow ops")


if __name__ == "__main__":
    sys.exit(main())
