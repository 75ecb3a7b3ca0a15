#!/usr/bin/env python3
"""The probe's securities-view operations: a security's graph data on a real
document and the quote page. Run as: securities_view_ops_test.py <probe>."""
import sys
import tempfile
from urllib.parse import parse_qs, urlsplit

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        may = [{"date": "2012-05-%02d" % d, "close": str(10 + d)} for d in (2, 3, 4)]
        may[1].update({"open": "12.5", "high": "1234567.89", "low": "0.1"})
        answers = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addSecurity", "path": doc, "name": "Alpha", "symbol": "ALP"},
            {"op": "doc.addSecurity", "path": doc, "name": "Single", "symbol": "ONE"},
            {"op": "doc.addSecurity", "path": doc, "name": "Empty", "symbol": "NIL"},
            {"op": "doc.addPrices", "path": doc, "security": "ALP",
             "prices": may + [{"date": "2012-06-01", "close": "20"}, {"date": "2013-06-03", "close": "21"}]},
            {"op": "doc.addPrices", "path": doc, "security": "ONE", "prices": [{"date": "2010-03-17", "close": "5"}]},
            {"op": "doc.securityGraph", "path": doc, "security": "alp"},
            {"op": "doc.securityGraph", "path": doc, "security": "ONE"},
            {"op": "doc.securityGraph", "path": doc, "security": "NIL"},
            {"op": "doc.securityGraph", "path": doc, "security": "nobody"},
        ])
        check("setup", all(a.get("ok") for a in answers[:6]))
        alpha = answers[6].get("result", {})
        check("points, missing values 0", alpha.get("points", [])[:2] == [[0, 12, 0, 0], [12.5, 13, 1234567.89, 0.1]])
        check("extremes as doubles", alpha.get("max") == 1234567.89 and alpha.get("min") == 0.1)
        check("month sections", alpha.get("sections") == [["May 2012", 3], ["June 2012", 1], ["June 2013", 1]])
        check("first and last dates", str(alpha.get("firstDate", "")).startswith("2012-05-0")
              and str(alpha.get("lastDate", "")).startswith("2013-06-0"))
        one = answers[7].get("result", {})
        check("one price", one == {"points": [[0, 5, 0, 0]], "max": 5, "min": 0, "sections": [["March 2010", 1]],
                                   "firstDate": None, "lastDate": None})
        check("no prices", answers[8].get("result") == {"points": [], "max": 0, "min": 0, "sections": [],
                                                         "firstDate": None, "lastDate": None})
        check("unknown security refused", not answers[9].get("ok"))

    answers = ask(probe, [
        {"op": "security.quotePage", "name": "A&B", "base": "http://h"},
        {"op": "security.quotePage", "name": "x=1&s=2 #y", "base": "https://quotes.example.org/"},
        {"op": "security.quotePage", "name": "MSFT", "base": "javascript:alert(1)"},
        {"op": "security.quotePage", "base": "http://h"},
    ])
    check("A&B is one value", answers[0].get("result") == {"url": "http://h/q?s=A%26B"})
    url = (answers[1].get("result") or {}).get("url", "")
    parts = urlsplit(url)
    check("delimiters escaped", parts.path == "/q" and parts.fragment == ""
          and parse_qs(parts.query) == {"s": ["x=1&s=2 #y"]})
    check("bad base refused", not answers[2].get("ok"))
    check("name required", not answers[3].get("ok"))
    return check.report("securities view ops")


if __name__ == "__main__":
    sys.exit(main())
