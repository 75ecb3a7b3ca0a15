#!/usr/bin/env python3
"""A bank's web site for the browser view's tests: plain HTTP on 127.0.0.1,
or HTTPS with the given certificate. Prints the port on the first line,
then one line per request ("GET <path> <user agent>").
Run as: bank_site.py <qfx file> [<cert> <key>]."""
import http.server
import ssl
import sys

QFX = open(sys.argv[1], "rb").read()

PAGE = b"""<!DOCTYPE html><html><head><title>Test Bank</title></head>
<body style="background:#1f6f4a;color:white;font-family:sans-serif;margin:0;padding:24px">
<h1>Test Bank</h1><p>Welcome back. Download your statements below.</p>
<ul>
<li><a id="qfx" href="/statement">Statement (QFX)</a></li>
<li><a id="xofx" href="/download?kind=ofx">Statement (OFX type)</a></li>
<li><a id="ext" href="/files/May.OFX">May.OFX</a></li>
<li><a id="zip" href="/files/archive.zip">Archive (ZIP)</a></li>
<li><a id="popup" href="#" onclick="window.open('/'); return false;">Open in new window</a></li>
</ul>
</body></html>"""


class Bank(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, body, content_type, extra=()):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        print("GET", self.path, self.headers.get("User-Agent", ""), flush=True)
        if self.path == "/statement":
            self.send(QFX, "application/octet-stream", [("Content-Disposition", 'attachment; filename="Statement.QFX"')])
        elif self.path == "/traversal":
            self.send(QFX, "application/octet-stream", [("Content-Disposition", 'attachment; filename="a/../../x.qfx"')])
        elif self.path.startswith("/download"):
            self.send(QFX, "application/x-ofx")
        elif self.path == "/files/May.OFX":
            self.send(QFX, "text/plain")
        elif self.path == "/files/archive.zip":
            self.send(b"PK\x05\x06" + b"\x00" * 18, "application/zip")
        else:
            self.send(PAGE, "text/html; charset=utf-8")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Bank)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
