#!/usr/bin/env python3
"""The probe's quote and rate downloads against a quote service of Python's
own on 127.0.0.1. Run as: quote_ops_test.py <probe>."""
import http.server
import sys
import tempfile
import threading
import urllib.parse

from probe_client import Checks, ask

HISTORY = ("Date,Open,High,Low,Close,Volume,Adj Close\n"
           "2012-05-03,3,3.5,2.5,3.25,300,3.2\n"
           "2012-05-02,2,2.5,1.5,2.25,200,2.2\n"
           "2012-05-01,1,1.5,0.5,1.25,100,1.2\n")


class Handler(http.server.BaseHTTPRequestHandler):
    seen = []

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="text/csv"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        # By hand: parse_qs would read the rate symbol's "+" as a blank.
        query = {}
        for pair in parts.query.split("&"):
            key, _, value = pair.partition("=")
            query.setdefault(urllib.parse.unquote(key), []).append(urllib.parse.unquote(value))
        Handler.seen.append((parts.path, query))
        symbol = query.get("s", [""])[0]
        if parts.path.endswith("/table.csv"):
            if symbol == "HTML":
                return self.answer(200, "<!doctype html><html>moved</html>", "text/html")
            return self.answer(200, HISTORY)
        if parts.path == "/d":  # rates
            if symbol.startswith("GBP"):
                return self.answer(503, "<html>busy</html>", "text/html")
            if symbol == "EURUSD=X+":
                return self.answer(200, '"EURUSD=X",N/A,N/A\r\n')
            return self.answer(200, f'"{symbol}",80.85,"5/14/2012","4:00pm",80.84,80.86\r\n')
        if symbol == "DOWN":
            return self.answer(503, "<html>Service Unavailable</html>", "text/html")
        return self.answer(200, f'"{symbol}",4.5,"5/4/2012","4:00pm",+0.1,4,5,3,100\r\n')


def main():
    probe = sys.argv[1]
    check = Checks()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        answers = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addSecurity", "path": doc, "name": "Intl", "symbol": "IBM", "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Vodafone", "symbol": "VOD.L", "currency": "USD"},
            {"op": "quotes.store", "path": doc, "symbol": "IBM", "historical": True, "text": HISTORY},
            {"op": "quotes.store", "path": doc, "symbol": "IBM", "historical": False,
             "text": "IBM,N/A,\"5/2/2012\",x,x,N/A,9,N/A,1", "reportFundsAs1": False},
            {"op": "quotes.store", "path": doc, "symbol": "VOD.L", "historical": False,
             "text": "VOD.L,2.50%,\"5/2/2012\",x,x,1234.5,N/A,N/A,1", "reportFundsAs1": True},
            {"op": "quotes.store", "path": doc, "symbol": "IBM", "historical": True,
             "text": "Date,Open,High,Low,Close,Volume,Adj Close\n"},
        ])
        check("setup", all(a.get("ok") for a in answers[:3]))
        stored = answers[3].get("result", {}).get("prices", [])
        check("history oldest first", [p["close"] for p in stored] == ["1.25", "2.25", "3.25"])
        kept = answers[4].get("result", {}).get("prices", [])
        check("missing fields keep the day", len(kept) == 3 and kept[1]["close"] == "2.25"
              and kept[1]["open"] == "2" and kept[1]["high"] == "9")
        vod = answers[5].get("result", {}).get("prices", [])
        check("percent as 1, pence as pounds", len(vod) == 1 and vod[0]["close"] == "1" and vod[0]["open"] == "12.345")
        check("header only stores nothing", answers[6].get("result", {}).get("prices") == kept)

        Handler.seen.clear()
        answers = ask(probe, [
            {"op": "doc.addSecurity", "path": doc, "name": "Down", "symbol": "DOWN", "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Bond", "symbol": "BND", "currency": "USD", "type": 3},
            {"op": "quotes.update", "path": doc, "quoteURL": base, "historyURL": base + "/hist"},
            {"op": "doc.prices", "path": doc, "security": "IBM"},
            {"op": "quotes.update", "path": doc, "quoteURL": None, "historyURL": None},
        ])
        batch = answers[2].get("result", {})
        check("batch counted", batch.get("toProcess") == 8 and batch.get("processed") == 8
              and batch.get("notifications") == 1)
        check("failure message names the status", "503" in (batch.get("message") or ""))
        check("six downloads", len(Handler.seen) == 6)
        symbols = sorted(q.get("s", [""])[0] for _, q in Handler.seen)
        check("one symbol value each", symbols == sorted(["IBM", "IBM", "VOD.L", "VOD.L", "DOWN", "DOWN"]))
        ibm = answers[3].get("result", {}).get("prices", [])
        check("current quote stored", any(p["close"] == "4.5" for p in ibm))
        check("one alert names the failed security", "Quotes could not be downloaded for" in (batch.get("alert") or "")
              and "DOWN" in (batch.get("alert") or "") and batch.get("refused") is None)
        unset = answers[4].get("result", {})
        check("unset addresses: the command's one sentence, nothing asked",
              unset.get("refused") == "To download security prices, set the address of the quote service "
                                      "on the Online page of Preferences."
              and unset.get("toProcess") == 0 and unset.get("notifications") == 0 and unset.get("alert") is None)

        Handler.seen.clear()
        answers = ask(probe, [
            {"op": "doc.addSecurity", "path": doc, "name": "Euro fund", "symbol": "EF", "currency": "EUR"},
            {"op": "doc.addSecurity", "path": doc, "name": "Pound fund", "symbol": "PF", "currency": "GBP"},
            {"op": "rates.update", "path": doc, "quoteURL": base},
            {"op": "doc.rates", "path": doc, "ask": [["USD", "EUR"], ["EUR", "USD"], ["GBP", "USD"]]},
            {"op": "rates.update", "path": doc, "quoteURL": None},
        ])
        unset = answers[4].get("result", {})
        check("unset address: the command's one sentence, nothing asked",
              unset.get("refused") == "To update exchange rates, set the address of the quote service "
                                      "on the Online page of Preferences."
              and unset.get("stored") == [] and unset.get("errors") == [] and unset.get("progressMax") == 0)
        rates = answers[2].get("result", {})
        check("rates asked", rates.get("refused") is None)
        pairs = sorted(q.get("s", [""])[0] for _, q in Handler.seen)
        check("every ordered pair asked", pairs == sorted(["USDEUR=X+", "USDGBP=X+", "EURUSD=X+", "EURGBP=X+",
                                                          "GBPUSD=X+", "GBPEUR=X+"]))
        check("progress over pairs", rates.get("progressMax") == len(pairs))
        # In the order asked, whatever order the answers came in: by "from"
        # code, each code's pairs together.
        froms = [r[0] for r in rates.get("stored", [])]
        check("stored in the order asked", len(froms) == 3
              and froms == sorted(froms, key=lambda code: froms.index(code)))
        check("rates as decimals", all(r[2] == "80.85" for r in rates.get("stored", []))
              and len(rates.get("stored", [])) == rates.get("notifications"))
        errors = rates.get("errors", [])
        check("errors reported", any(e["from"] == "EUR" and e["to"] == "USD" for e in errors)
              and all("503" in e["message"] for e in errors if e["from"] == "GBP"))
        check("failed pairs not stored", not any(r[0] in ("GBP",) or r[:2] == ["EUR", "USD"]
                                                 for r in rates.get("stored", [])))
    server.shutdown()
    return check.report("quote ops")


if __name__ == "__main__":
    sys.exit(main())
