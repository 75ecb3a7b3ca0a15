#!/usr/bin/env python3
"""Statement downloads and the institution directory through the probe,
against HTTPS servers of Python's own (certificates made by openssl here).
Run as: ofx_download_ops_test.py <probe>."""
import base64
from decimal import Decimal
import http.server
import os
import ssl
import subprocess
import sys
import tempfile
import threading

from probe_client import Checks, ask

STATEMENT = """OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0
<SEVERITY>INFO</STATUS><DTSERVER>20261217120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>
<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD
<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20261101<DTEND>20261217
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-42.10<FITID>1<NAME>AT&T<MEMO>Phone</STMTTRN>
<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20261202<TRNAMT>-9.00<FITID>2<CHECKNUM>1001<NAME>Plumber</STMTTRN>
</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20261217</LEDGERBAL>
<AVAILBAL><BALAMT>90.00<DTASOF>20261217</AVAILBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>
"""

FAILED = STATEMENT.replace("<CODE>0\n<SEVERITY>INFO", "<CODE>15500\n<SEVERITY>ERROR<MESSAGE>Bad password").replace(
    "<CODE>0<SEVERITY>INFO", "<CODE>15500<SEVERITY>ERROR<MESSAGE>Bad password")

LIST = b"""<?xml version="1.0"?><institutions>
<prov><name>First</name><guid>g1</guid><type>1</type><address><city>Ames</city><state>IA</state></address></prov>
<prov><name>Web Only</name><guid>g0</guid><type>0</type><url>https://w.test/?a=1&amp;b=2</url></prov>
<prov><name>Second &amp; Sons</name><guid>g2</guid><type>2</type><note/></prov>
</institutions>"""


def records_by_elementtree(data):
    """The list read by Python's own XML reader: every innermost element of a prov."""
    import xml.etree.ElementTree as ET
    out = []
    for prov in ET.fromstring(data).iter("prov"):
        record = {}
        for element in prov.iter():
            if element is not prov and len(element) == 0:
                record[element.tag] = int(element.text or 0) if element.tag == "type" else (element.text or "")
        out.append(record)
    return out
DETAIL = b"<fi><Name>Old</Name><FID>1234</FID><Name>New</Name></fi>"


def make_certificates(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Probe Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "ext")
    return os.path.join(folder, "ca.pem")


class Handler(http.server.BaseHTTPRequestHandler):
    posted = []

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/x-ofx"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        Handler.posted.append(body)
        if "<ACCTID>bad" in body:
            self.answer(200, FAILED.encode())
        else:
            self.answer(200, STATEMENT.encode())

    def do_GET(self):
        expected = "Basic " + base64.b64encode(b"dir:pw").decode()
        if self.headers.get("Authorization") != expected:
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="fis"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        files = {"/mirvo/fis/bank.xml": LIST, "/mirvo/fis/fi/g1.xml": DETAIL}
        if self.path in files:
            self.answer(200, files[self.path], "text/xml")
        else:
            self.answer(404, b"<html>missing</html>", "text/html")


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        ca = make_certificates(folder)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"https://127.0.0.1:{server.server_address[1]}"

        def account(name, number, **extra):
            return {"name": name, "type": 0, "serverURL": base + "/ofx", "password": "p<&>x",
                    "username": "jane", "accountNumber": number, "clientIDRequired": False, **extra}

        (download, plain, zoned, directory, non_ofx, refused, bad_guid) = ask(probe, [
            {"op": "ofx.download", "clientUID": "UID-1", "caFile": ca, "timeZone": "UTC",
             "now": "2026-12-17T12:00:00Z", "defaults": {"maxNumberOFXConnections": 1},
             "accounts": [account("Checking", "123"), account("No Password", "5", password=None),
                          account("No Server", "6", serverURL=None), account("Refused", "bad")]},
            {"op": "ofx.download", "caFile": ca,
             "accounts": [account("Plain", "7", serverURL=base.replace("https", "http") + "/ofx")]},
            {"op": "ofx.download", "caFile": ca, "timeZone": "America/New_York", "now": "2026-12-17T12:00:00Z",
             "accounts": [account("Zoned", "321", lastImportDate="2026-11-30T08:00:00Z", clientIDRequired=True)],
             "clientUID": "UID-2"},
            {"op": "ofx.directory", "baseURL": base, "username": "dir", "password": "pw", "caFile": ca,
             "lists": ["bank"], "includeNonOFXFIs": False, "detail": "g1"},
            {"op": "ofx.directory", "baseURL": base, "username": "dir", "password": "pw", "caFile": ca,
             "lists": ["bank", "brokerage"], "includeNonOFXFIs": True, "detail": None},
            {"op": "ofx.directory", "baseURL": base, "username": "dir", "password": "no", "caFile": ca,
             "lists": ["bank"], "detail": None},
            {"op": "ofx.directory", "baseURL": base, "username": "dir", "password": "pw", "caFile": ca,
             "lists": [], "detail": "../bank"},
        ])
        server.shutdown()

        check("download answers", download.get("ok"))
        result = download.get("result", {})
        check("rows of the accounts asked", [r["bankName"] for r in result.get("rows", [])] == ["Checking", "Refused"])
        rows = result.get("rows", [{}, {}])
        check("statement row complete", rows[0].get("downloadComplete") is True and rows[0].get("hadError") is False)
        check("error severity fails its row", rows[1].get("hadError") is True and rows[1].get("errorMessage") == "Bad password")
        check("one password alert", [a["title"] for a in result.get("alerts", [])] == ["Couldn't Get Password"])
        delivered = result.get("delivered", [])
        check("one delivery", len(delivered) == 1 and delivered[0]["account"] == "Checking")
        if delivered:
            payees = [t.get("payee") for t in delivered[0]["transactions"]]
            check("transactions mapped", payees == ["AT&T", "Plumber"])
            balance = delivered[0]["balanceInfo"].get("balance", {}).get("$decimal")
            check("ledger balance, not the available one", balance is not None and Decimal(balance) == Decimal("100.00"))
            check("check number", delivered[0]["transactions"][1].get("checkNumber") in (1001, "1001"))
        check("sheet stays open after a failure", result.get("sheetOpen") is True)
        checking = [p for p in Handler.posted if "<ACCTID>123" in p]
        check("password escaped once", len(checking) == 1 and "<USERPASS>p&lt;&amp;&gt;x" in checking[0])
        check("no client id without the flag", checking and "CLIENTUID" not in checking[0] and "VERSION:102" in checking[0])
        check("plain server gets nothing", not any("<ACCTID>7" in p for p in Handler.posted))
        plain_rows = plain.get("result", {}).get("rows", [])
        check("plain server fails its row", len(plain_rows) == 1 and plain_rows[0]["hadError"]
              and "not secure" in (plain_rows[0]["errorMessage"] or ""))

        check("zoned download answers", zoned.get("ok") and zoned["result"]["rows"][0]["downloadComplete"])
        zoned_body = next((p for p in Handler.posted if "<ACCTID>321" in p), "")
        check("start from the last import, in the call's zone", "<DTSTART>20261130030000" in zoned_body)
        check("end and client time from the call's clock", "<DTEND>2026121707000" in zoned_body
              and "<DTCLIENT>2026121707000" in zoned_body)
        check("client id when the institution needs one", "<CLIENTUID>UID-2" in zoned_body and "VERSION:103" in zoned_body)

        check("directory answers", directory.get("ok"))
        d = directory.get("result", {})
        check("direct-connect institutions only",
              [[r["name"] for r in f] for f in d.get("delivered", [])] == [["First", "Second & Sons"]])
        check("supportsOFX set", all(r.get("supportsOFX") is True for r in d.get("financialInstitutions", [])))
        check("detail, later name winning", d.get("detail") == {"Name": "New", "FID": "1234"})
        n = non_ofx.get("result", {})
        ours = [{k: v for k, v in r.items() if k != "supportsOFX"} for r in n.get("financialInstitutions", [])]
        check("all institutions when asked, as Python's XML reader reads them", ours == records_by_elementtree(LIST))
        check("missing list fails", len(n.get("errors", [])) == 1 and n["errors"][0]["code"] == -1011)
        r = refused.get("result", {})
        check("refused credential", r.get("delivered") == [] and len(r.get("errors", [])) == 1
              and r["errors"][0]["code"] == -1013)
        b = bad_guid.get("result", {})
        check("guid cannot climb out", b.get("detail") is None and len(b.get("errors", [])) == 1)
    return check.report("ofx download ops")


if __name__ == "__main__":
    sys.exit(main())
