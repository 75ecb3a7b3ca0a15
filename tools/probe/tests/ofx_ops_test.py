#!/usr/bin/env python3
"""The OFX engine through the probe against Debian's two OFX readers: every
sample under testdata/ofx is parsed and mapped by the probe, by Python's
ofxparse (python3-ofxparse, run by Debian's own interpreter) and by libofx's
ofxdump, and the transactions (date, amount, payee, memo, check number) must
agree. Where a peer reads a file wrongly, the case is listed below with its
reason. Also the request text's escaping and a parse of each sample's SGML
and XML forms. Run as: ofx_ops_test.py <probe>."""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
from collections import Counter
from decimal import Decimal
from pathlib import Path

from probe_client import Checks, ask

SAMPLES = Path(__file__).resolve().parents[3] / "testdata" / "ofx"
DEBIAN_PYTHON = "/usr/bin/python3"

# (file, peer): why the peer's reading is not compared.
PEER_FAULTS = {
    ("fail_nice/date_missing.ofx", "ofxparse"): "fails on a transaction without DTPOSTED instead of skipping the date",
    ("fail_nice/decimal_error.ofx", "ofxparse"): "refuses the whole file for one amount it cannot read",
    ("fail_nice/empty_balance.ofx", "ofxparse"): "refuses the whole file for an empty BALAMT",
    ("fail_nice/date_missing.ofx", "ofxdump"): "dates an empty DTPOSTED 1970-01-01 and rolls 20120231 over to "
                                               "2012-03-02; we leave both without a date",
    ("fail_nice/decimal_error.ofx", "ofxdump"): "reads the amount \"$120\" as 0, where the amount reader takes 120",
    ("ofx-v102-empty-tags.ofx", "ofxparse"): "raises IndexError on the empty tags",
    ("investment_medium.ofx", "ofxparse"): "moves 20091215202000[-4:EST] to UTC, the 16th; an OFX date is read as "
                                           "the bank's own day and time, the 15th",
}

OFXPARSE_DUMP = r"""
import json, sys, warnings
warnings.simplefilter("ignore")
import ofxparse
out = {}
for path in sys.argv[1:]:
    try:
        ofx = ofxparse.OfxParser.parse(open(path, "rb"))
    except Exception as error:
        out[path] = {"error": str(error)}
        continue
    items = []
    for account in ofx.accounts:
        for t in account.statement.transactions:
            if type(t).__name__ == "Transaction":
                items.append([t.date.strftime("%Y-%m-%d") if t.date else None, str(t.amount), t.payee or "",
                              t.memo or "", t.checknum or ""])
            else:
                items.append([t.tradeDate.strftime("%Y-%m-%d") if t.tradeDate else None, str(t.total), "",
                              t.memo or "", ""])
    out[path] = {"items": items}
print(json.dumps(out))
"""


def amount_text(value):
    """Amounts compared as numbers: "-6.60" and "-6.6" agree."""
    try:
        return str(Decimal(value).normalize())
    except Exception:
        return value


def ours(probe, files):
    requests = [{"op": "ofx.parse", "data": base64.b64encode(f.read_bytes()).decode(), "mapping": "builtin",
                 "timeZone": "UTC"} for f in files]
    answers = ask(probe, requests)
    result = {}
    for f, answer in zip(files, answers):
        if not answer.get("ok"):
            result[f] = {"error": answer}
            continue
        items = []
        for t in answer["result"]["final"].get("transactions", []):
            date = t.get("date", {}).get("$date", "")[:10] or None
            amount = t.get("amount", {}).get("$decimal", "0")
            check = str(t["checkNumber"]) if "checkNumber" in t else ""
            items.append((date, amount_text(amount), t.get("payee", ""), t.get("memo", ""), check))
        result[f] = {"items": items, "answer": answer["result"]}
    return result


def peer_ofxparse(files):
    done = subprocess.run([DEBIAN_PYTHON, "-c", OFXPARSE_DUMP] + [str(f) for f in files],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    dump = json.loads(done.stdout)
    result = {}
    for f in files:
        entry = dump[str(f)]
        if "error" in entry:
            result[f] = entry
        else:
            result[f] = {"items": [(d, amount_text(a), p, m, c if c not in ("0",) else "")
                                   for d, a, p, m, c in entry["items"]]}
    return result


def peer_ofxdump(path):
    """The bank transactions ofxdump reports (investment ones it prints differently)."""
    done = subprocess.run(["ofxdump", str(path)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, TZ="UTC"), timeout=60)
    items = []
    for block in done.stdout.decode(errors="replace").split("ofx_proc_transaction():")[1:]:
        block = block.split("ofx_proc_")[0]
        if "Investment transaction type" in block:
            continue
        fields = dict(re.findall(r"^\s+([^:\n]+?)\s*:\s?(.*)$", block, re.M))
        posted = fields.get("Date posted")
        date = None
        if posted:
            from datetime import datetime
            date = datetime.strptime(posted.replace(" UTC", ""), "%a %b %d %H:%M:%S %Y").strftime("%Y-%m-%d")
        check = fields.get("Check number", "")
        items.append((date, amount_text(fields.get("Total money amount", "0")),
                      fields.get("Name of payee or transaction description", ""),
                      fields.get("Extra transaction information (memo)", ""), "" if check == "0" else check))
    return items


STATEMENT = ("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO"
             "</STATUS></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN>"
             "<TRNTYPE>DEBIT<TRNAMT>-5<NAME>Shop</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>"
             "</OFX>").encode()


def https_server(folder):
    """An HTTPS server on 127.0.0.1 in a thread, with its own CA made by openssl.
    Answers by path: /sgml, /nolength, /html."""
    import http.server
    import ssl
    import threading

    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    Path(folder, "server.ext").write_text("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                                          "basicConstraints=CA:FALSE\n")
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Probe OFX CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    requests = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            requests.append((self.path, self.headers.get("Content-Type"),
                             self.rfile.read(int(self.headers.get("Content-Length", "0")))))
            if self.path == "/html":
                body, kind = b"<html><head></head><body>down</body></html>", "text/html"
            else:
                body, kind = STATEMENT, "application/x-ofx"
            self.send_response(200)
            self.send_header("Content-Type", kind)
            if self.path != "/nolength":
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(Path(folder, "server.pem"), Path(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, str(Path(folder, "ca.pem")), requests


def post_checks(probe, check):
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        server, ca, requests = https_server(folder)
        base = f"https://127.0.0.1:{server.server_address[1]}"
        body = "<OFX><SIGNONMSGSRQV1></SIGNONMSGSRQV1></OFX>"
        cases = [
            {"op": "ofx.post", "url": base + "/sgml", "body": body, "caFile": ca},
            {"op": "ofx.post", "url": base + "/nolength", "body": body, "caFile": ca},
            {"op": "ofx.post", "url": base + "/html", "body": body, "caFile": ca},
            {"op": "ofx.post", "url": base.replace("https", "http") + "/sgml", "body": body, "caFile": ca},
            {"op": "ofx.post", "url": base + "/sgml", "body": body},
        ]
        answers = ask(probe, cases)
        server.shutdown()
    sgml, nolength, html, plain, untrusted = [a.get("result", {}) for a in answers]
    names = [c["name"] for c in sgml.get("callbacks", [])]
    check("post: callbacks in order", names[:2] == ["willTryToConnect", "willLoadDataOfSize"]
          and names[-1] == "didFinishParsing" and set(names[2:-1]) == {"didLoadDataOfSize"})
    check("post: expected size", sgml["callbacks"][1].get("size") == len(STATEMENT))
    check("post: parsed sign-on", sgml["callbacks"][-1]["result"]["QVTOFXSignOnInfo"]["CODE"] == "0")
    check("post: complete state", sgml["state"] == {"downloadComplete": True, "hadError": False, "errorMessage": None,
                                                   "downloadSize": len(STATEMENT),
                                                   "maxDownloadSize": len(STATEMENT), "buttonImage": None})
    check("post: request as sent", requests and requests[0] == ("/sgml", "application/x-ofx", body.encode()))
    check("post: no length", nolength["callbacks"][1].get("size") == -1 and nolength["state"]["maxDownloadSize"] == -1
          and nolength["callbacks"][-1]["result"] is not None)
    check("post: web page gives no result", html["callbacks"][-1] == {"name": "didFinishParsing", "result": None})
    check("post: plain http refused", plain["callbacks"] == [{"name": "connectionDidFail",
                                                              "error": {"domain": "NSURLErrorDomain", "code": -1022}}]
          and plain["state"]["buttonImage"] == "warning_badge")
    check("post: neither the plain nor the untrusted post reached the server",
          [r[0] for r in requests] == ["/sgml", "/nolength", "/html"])
    check("post: untrusted server fails", untrusted["callbacks"][-1].get("error", {}).get("code") == -1200
          and untrusted["state"]["hadError"] is True and untrusted["state"]["downloadSize"] == 0)


def main(probe):
    check = Checks()
    files = sorted(p for p in SAMPLES.rglob("*.ofx"))
    check("samples present", len(files) >= 10)
    mine = ours(probe, files)
    theirs = peer_ofxparse(files) if Path(DEBIAN_PYTHON).exists() else {}
    check("python3-ofxparse installed", bool(theirs))
    have_ofxdump = shutil.which("ofxdump") is not None
    check("ofxdump installed", have_ofxdump)

    for f in files:
        name = str(f.relative_to(SAMPLES))
        m = mine[f]
        check(f"{name}: probe answers", "items" in m)
        if "items" not in m:
            continue
        # Our check numbers: "0" is no check number, as the peers' empty field.
        my_items = [(d, a, p, memo, "" if c == "0" else c) for d, a, p, memo, c in m["items"]]
        peer = theirs.get(f)
        if peer is not None and (name, "ofxparse") not in PEER_FAULTS:
            if "error" in peer:
                check(f"{name}: ofxparse reads it ({peer['error']})", False)
            else:
                mine_cmp = Counter((d, a, memo) if not p and not c else (d, a, p, memo, c) for d, a, p, memo, c in my_items)
                peer_cmp = Counter((d, a, memo) if not p and not c else (d, a, p, memo, c) for d, a, p, memo, c in peer["items"])
                check(f"{name}: transactions as ofxparse reads them {sorted(mine_cmp - peer_cmp)} / {sorted(peer_cmp - mine_cmp)}",
                      mine_cmp == peer_cmp)
        # ofxdump prints the cash transactions of an investment statement
        # among the investment ones, in a form of its own.
        investment = b"<INVSTMTMSGSRSV1>" in f.read_bytes()
        if have_ofxdump and (name, "ofxdump") not in PEER_FAULTS and not investment:
            bank = [t for t in m["answer"]["final"].get("transactions", []) if "TRNAMT" in t]
            my_bank = Counter(item for item, t in zip(my_items, m["answer"]["final"].get("transactions", []))
                              if "TRNAMT" in t)
            dumped = Counter(peer_ofxdump(f))
            check(f"{name}: bank transactions as ofxdump reads them {sorted(my_bank - dumped)} / {sorted(dumped - my_bank)}",
                  my_bank == dumped and len(bank) == sum(my_bank.values()))

    # Escaping in the request, and the SGML header and body line ends.
    [request] = ask(probe, [{"op": "ofx.request", "info": {"QVTOFXUsername": "jane\n<ACCTID>9",
                                                           "QVTOFXPassword": "p<&>x",
                                                           "QVTOFXAccountNumber": "12"},
                             "types": [1], "now": "2024-12-30T23:30:00Z", "timeZone": "UTC"}])
    text = request["result"]["text"]
    check("password escaped", "<USERPASS>p&lt;&amp;&gt;x\n" in text)
    check("user id adds no element", text.count("<ACCTID>") == 1)
    check("header lines end in CR LF", text.startswith("OFXHEADER:100\r\nDATA:OFXSGML\r\n"))
    check("no line end after the last tag", text.endswith("</OFX>"))
    check("%Y is the calendar year", "<DTCLIENT>20241230233000\n" in text)

    # Redaction, the mended balance and the stray ampersand on one answer.
    answer = "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</STATUS></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><BANKID>1<ACCTID>77</BANKACCTFROM><BANKTRANLIST>" \
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>5<NAME>AT&T</STMTTRN>" \
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240103<TRNAMT>7<NAME>After</STMTTRN></BANKTRANLIST>" \
             "<LEDGERBAL><BALAMT>100.00<DTASOF>20240105</LEDGERBAL><AVAILBAL><BALAMT>90.00<DTASOF>20240105</AVAILBAL>" \
             "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"
    [parsed] = ask(probe, [{"op": "ofx.parse", "text": answer, "mapping": "builtin", "timeZone": "UTC"}])
    result = parsed["result"]
    items = result["final"]["transactions"]
    check("stray ampersand keeps every transaction", [t["payee"] for t in items] == ["AT&T", "After"])
    check("DEBIT forced negative", items[0]["amount"] == {"$decimal": "-5"})
    check("ledger balance kept", result["balanceInfo"]["balance"] == {"$decimal": "100"})
    check("debug copy redacted", "77" not in json.dumps(result["debugInfo"]) and
          result["debugInfo"]["QVTOFXSignOnInfo"]["ACCTID"] == "REDACTED")
    check("no parse error", result["parseError"] is None)
    post_checks(probe, check)
    return check.report("ofx ops")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
