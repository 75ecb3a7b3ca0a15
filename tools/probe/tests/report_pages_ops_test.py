#!/usr/bin/env python3
"""Report pages through the probe: a long repeatable table over pages with
its continued title and repeated header, margins dropped at a page top,
break advice, a region that fits no page, the copy text of a table and the
pages of the PDF as pdfinfo counts them. Expected frames are worked out here
from the heights the probe reports. Run as: report_pages_ops_test.py <probe>."""
import os
import re
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

PAPER = [612, 792]
MARGINS = [36, 36, 36, 36]
CONTENT_H = 792 - 72


def layout(*regions):
    return "<report_layout>" + "".join(regions) + "</report_layout>"


def region(rid, **params):
    params.setdefault("width", 1)
    body = "".join(
        f'<param name="{k}" bool="yes"/>' if v is True else f'<param name="{k}" number="{v}"/>'
        for k, v in params.items())
    return f'<region object_id="{rid}">{body}</region>'


def table(rows, **fields):
    entry = {"kind": "table", "title": "Payees",
            "columns": [{"width": 200, "header": "Payee"}, {"width": 0.5, "header": "Amount"},
                        {"width": 0.5, "header": "Count"}],
            "rowCount": rows, "rowLine": 0}
    entry.update(fields)
    return entry


def pages(regions, objects, **fields):
    request = {"op": "report.pages", "paper": PAPER, "margins": MARGINS, "layout": layout(*regions),
               "objects": objects}
    request.update(fields)
    return request


def page_top(page):
    return page * (792 + 5) + 36


def of(result, rid):
    return [p for p in result["pieces"] if p["region"] == rid]


def main(probe):
    check = Checks()
    tmp = tempfile.mkdtemp()
    pdf = os.path.join(tmp, "r.pdf")
    answers = ask(probe, [
        pages([region("title"), region("table", repeatable=True, topMargin=12), region("after", topMargin=10)],
              {"title": {"kind": "text", "text": "Payee Report"}, "table": table(100),
               "after": {"kind": "text", "text": "The end."}}, pdf=pdf),
        pages([region("table", repeatable=True)], {"table": table(100, breakAt=[5, 30, 60, 90])}),
        pages([region("huge"), region("after")],
              {"huge": table(1000, breakAt=[]), "after": {"kind": "text", "text": "Still here."}}),
        pages([region("text", repeatable=True)],
              {"text": {"kind": "text", "text": "\n".join(f"Paragraph {n} of a long note." for n in range(90))}}),
        pages([region("t")], {"t": table(2, columns=[{"width": 100, "header": "A", "headerExtent": 0},
                                                     {"width": 100, "header": "B"}],
                                         extents=[[1, 0, 5]])}),
        pages([], {}),
        {"op": "report.pages", "layout": "<report_layout><region", "objects": {}},
        pages([region("x")], {"x": {"kind": "chart"}}),
    ])

    # 1. A title, a table over pages, a text right under the table's end.
    first = answers[0]["result"]
    tables = of(first, "table")
    title = of(first, "title")[0]
    after = of(first, "after")[0]
    check("title at the top of page 0", title["page"] == 0 and title["frame"][1] == page_top(0))
    check("table 12 under the title", tables[0]["frame"][1] == title["frame"][1] + title["frame"][3] + 12)
    check("pages are the table's pieces", first["pages"] == len(tables) and len(tables) >= 3)
    check("rows follow on", [t["firstRow"] for t in tables] ==
          [sum(t["rowCount"] for t in tables[:i]) for i in range(len(tables))]
          and sum(t["rowCount"] for t in tables) == 100)
    check("later pieces at the page top, continued",
          all(t["frame"][1] == page_top(t["page"]) and t["title"] == "Payees (Continued)" for t in tables[1:]))
    check("first title plain", tables[0]["title"] == "Payees")
    check("widths share the rest", tables[0]["columnWidths"] == [200, 169, 170])
    check("pieces fill no more than the content",
          all(t["frame"][1] + t["frame"][3] <= page_top(t["page"]) + CONTENT_H for t in tables))
    full = tables[1]
    # Offered the page less the region's top margin, placed without it.
    check("a full page holds what fits",
          full["frame"][3] == full["titleHeight"] + 20 + 20 * full["rowCount"]
          and 0 <= CONTENT_H - 12 - full["frame"][3] < 20)
    check("text right under the table", after["page"] == tables[-1]["page"]
          and after["frame"][1] == tables[-1]["frame"][1] + tables[-1]["frame"][3] + 10)
    check("no log", first["log"] == [])
    check("printed pages", first["printedPages"] == first["pages"])
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    match = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    check("pdfinfo pages", match is not None and int(match.group(1)) == first["pages"])
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info.stdout, re.M)
    check("pdf paper", size is not None and abs(float(size.group(1)) - 612) < 0.5
          and abs(float(size.group(2)) - 792) < 0.5)
    copy = first["copy"]["table"].split("\n")
    check("copy: header and every row", copy[0] == "Payee\tAmount\tCount\t" and len(copy) == 102
          and copy[100] == "r99c0\tr99c1\tr99c2\t" and copy[101] == "")

    # 2. Break advice: a page ends just before the advised row.
    advised = of(answers[1]["result"], "table")
    starts = [t["firstRow"] for t in advised]
    # Each page holds about 34 rows; the advice keeps the largest row below.
    check("pages begin at advised rows", starts == [0, 30, 60, 90])
    check("the last block needs no advice", advised[-1]["rowCount"] == 10)

    # 3. A region no page holds: logged once, the next still appears.
    third = answers[2]["result"]
    check("logged", third["log"] == ["Could not layout huge region on new page"])
    check("skipped", of(third, "huge") == [] and len(of(third, "after")) == 1)
    check("its page stays", third["pages"] == 1 and of(third, "after")[0]["frame"][1] == page_top(0))

    # 4. A repeatable text: no trailing empty page, no log line.
    fourth = answers[3]["result"]
    texts = of(fourth, "text")
    check("text over pages", len(texts) >= 2 and fourth["pages"] == texts[-1]["page"] + 1)
    check("text: no log", fourth["log"] == [])

    # 5. A header extent of 0 covers one column; an extent past the end stops there.
    check("extents in copy", answers[4]["result"]["copy"]["t"] == "A\tB\t\nr0c0\tr0c1\t\nr1c0\t\t\n")

    # 6. Nothing to lay out: no pages.
    check("no pages", answers[5]["result"]["pages"] == 0 and answers[5]["result"]["printedPages"] is None)

    # 7, 8. Bad requests change nothing and say why.
    check("broken layout", answers[6]["ok"] is False)
    check("unknown kind", answers[7]["ok"] is False and answers[7]["error"]["code"] == 1)
    return check.report("report pages")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
