#!/usr/bin/env python3
"""report.layout and report.coordinator: a layout file's region tree as the
reader makes it, and the coordinator's history, loading, objects, headers
and footers step by step against scripted data sources.
Run as: report_layout_coordinator_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask

PARAMS = ["width", "maxHeight", "remainingHeight", "expanse", "constrainsHeight", "layoutHorizontal",
          "repeatable", "leftMargin", "rightMargin", "topMargin", "bottomMargin", "drawBackground"]


def region(id, subregions=(), **params):
    """A region as report.layout answers it: defaults, then what is given."""
    answer = {name: False if name in ("constrainsHeight", "layoutHorizontal", "repeatable", "drawBackground")
              else 0 for name in PARAMS}
    answer.update(params)
    answer.update({"id": id, "subregions": list(subregions), "isGroup": bool(subregions),
                   "widthAbsolute": answer["width"] > 1})
    return answer


def layout_checks(probe, check):
    nested = ('<report_layout landscape="True" layout_id="net">'
              '<param name="width" number="0.5"/>'
              '<region object_id="outer"><param name="width" number="1"/>'
              '<region object_id="middle"><param name="layoutHorizontal" bool="YES"/>'
              '<region object_id="inner"><param name="width" number="1.5"/></region>'
              '</region>'
              '<param name="bottomMargin" number="6"/>'
              '<other><region object_id="wrapped"><param name="width" number="0.75"/></region></other>'
              '</region></report_layout>')
    cases = [
        ("three deep, a param after a nested region, a foreign element looked through", nested,
         {"landscape": True, "layoutId": "net", "regions": [
             region("outer", [
                 region("middle", [region("inner", width=1.5)], layoutHorizontal=True),
                 region("wrapped", width=0.75)], width=1, bottomMargin=6)]}),
        ("string, then number, then bool",
         '<report_layout landscape="no"><region object_id="a">'
         '<param name="width" string="" number="0.5"/>'
         '<param name="leftMargin" number="2" bool="yes"/>'
         '<param name="rightMargin" number="x" bool="true"/>'
         '<param name="repeatable" string="Y"/>'
         '<param name="drawBackground" number="3"/>'
         '<param name="topMargin" string=" 4.5pt"/>'
         '</region></report_layout>',
         {"landscape": False, "layoutId": None, "regions": [
             region("a", width=0, leftMargin=2, rightMargin=1, repeatable=True, drawBackground=True,
                    topMargin=4.5)]}),
        ("no wrapper", '<x><region object_id="a"/><region/></x>',
         {"landscape": False, "layoutId": None, "regions": [region("a"), region(None)]}),
        ("landscape words in any case, others left as they were",
         '<report_layout landscape="sideways"/>', {"landscape": False, "layoutId": None, "regions": []}),
        ("landscape YES", '<report_layout landscape="YES"/>', {"landscape": True, "layoutId": None, "regions": []}),
    ]
    answers = ask(probe, [{"op": "report.layout", "xml": xml} for _, xml, _ in cases])
    for (name, _, expected), answer in zip(cases, answers):
        check(f"layout: {name}: {answer}", answer.get("ok") and answer["result"] == expected)

    broken = ask(probe, [{"op": "report.layout", "xml": xml} for xml in
                         ['<report_layout><region object_id="a"></report_layout>', "", "not xml at all"]])
    for answer in broken:
        check(f"layout: malformed answers the parser's error: {answer}",
              not answer["ok"] and answer["error"]["domain"] == "NSXMLParserErrorDomain")
    missing = ask(probe, [{"op": "report.layout"}])[0]
    check(f"layout: no xml is a malformed request: {missing}",
          not missing["ok"] and missing["error"]["domain"] == "MirvoProbe")


def coordinate(probe, sources, steps, **extra):
    request = {"op": "report.coordinator", "sources": sources, "steps": steps}
    request.update(extra)
    answer = ask(probe, [request])[0]
    if not answer.get("ok"):
        raise AssertionError(f"report.coordinator refused: {answer}")
    return answer["result"]


def coordinator_checks(probe, check):
    walk = coordinate(probe, {}, [{"root": "A"}, {"push": "B"}, {"push": "C"}, {"back": 1}, {"back": 1},
                                  {"forward": 1}, {"forward": 1}, {"back": 2}, {"push": "D"}, {"back": 1},
                                  {"back": 1}])
    picked = [(s["current"], s["history"], s["canGoBack"], s["canGoForward"]) for s in walk]
    check(f"history walk {picked}", picked == [
        (0, ["A"], False, False), (1, ["A", "B"], True, False), (2, ["A", "B", "C"], True, False),
        (1, ["A", "B", "C"], True, True), (0, ["A", "B", "C"], False, True), (1, ["A", "B", "C"], True, True),
        (2, ["A", "B", "C"], True, False), (0, ["A", "B", "C"], False, True), (1, ["A", "D"], True, False),
        (0, ["A", "D"], False, True), (0, ["A", "D"], False, True)])
    check(f"a push loads the new source once and posts once {walk[8]}",
          walk[8]["calls"] == ["load D"] and walk[8]["posted"] == 1)
    check(f"back at 0 neither loads nor posts {walk[10]}", walk[10]["calls"] == [] and walk[10]["posted"] == 0)

    loading = coordinate(probe, {"A": {"ready": False}, "B": {"ready": False}, "C": {}},
                         [{"root": "A"}, {"push": "B"}, {"push": "C"}, {"back": 1}, {"reload": 1},
                          {"done": "A"}, {"done": "B"}, {"done": "B"}])
    check(f"not ready is loading {loading[0]}", loading[0]["loading"] is True and loading[0]["posted"] == 1)
    check(f"reload tells every record and loads the current {loading[4]}",
          loading[4]["calls"] == ["invalidate A", "invalidate B", "invalidate C", "load B"]
          and loading[4]["loading"] is True and loading[4]["posted"] == 1)
    check(f"a notice from a source not current is ignored {loading[5]}",
          loading[5]["loading"] is True and loading[5]["posted"] == 0 and loading[5]["calls"] == [])
    check(f"the current source's notice ends loading {loading[6]}",
          loading[6]["loading"] is False and loading[6]["posted"] == 1)

    empty = coordinate(probe, {}, [{"reload": 1}, {"back": 1}])
    check(f"an empty coordinator offers no back and is not loading {empty}",
          empty[0] == {"current": None, "history": [], "canGoBack": False, "canGoForward": False,
                       "loading": False, "posted": 1, "calls": []}
          and empty[1]["posted"] == 0)

    objects = coordinate(probe, {"A": {"ids": ["t"]}},
                         [{"root": "A"}, {"object": "t"}, {"object": "t"}, {"object": "u"}, {"object": "u"},
                          {"invalidate": 1}, {"object": "t"}])
    check(f"objects: made once per id, none asked again, a new one after invalidating {objects}",
          [s["object"] for s in objects[1:5]] == [1, 1, None, None] and objects[6]["object"] == 2
          and [s["calls"] for s in objects[1:7]] == [["new A t"], [], ["new A u"], ["new A u"], [], ["new A t"]])

    pages = coordinate(probe, {"A": {"header": {"1": None, "2": "Continued"}},
                               "B": {"footer": {"1": "Own footer"}}},
                       [{"root": "A"}, {"header": [1, 3]}, {"header": [2, 3]}, {"footer": [2, 5]},
                        {"push": "B"}, {"header": [1, 3]}, {"footer": [1, 3]}, {"footer": [2, 3]}],
                       today="2012-05-16", locale="en_US")
    got = [pages[i].get(key) for i, key in [(1, "header"), (2, "header"), (3, "footer"), (5, "header"),
                                            (6, "footer"), (7, "footer")]]
    check(f"headers and footers {got}", got == [None, "Continued", "Prepared with Mirvo on 5/16/12\tPage 2 of 5",
                                                None, "Own footer", None])

    landscape = ask(probe, [{"op": "report.coordinator", "sources": {},
                             "steps": [{"root": "A", "layout": "<report_layout"}]}])[0]
    check(f"a step's malformed layout answers the parser's error {landscape}",
          not landscape["ok"] and landscape["error"]["domain"] == "NSXMLParserErrorDomain")


def main():
    probe = sys.argv[1]
    check = Checks()
    layout_checks(probe, check)
    coordinator_checks(probe, check)
    return check.report("report layout and coordinator ops")


if __name__ == "__main__":
    sys.exit(main())
