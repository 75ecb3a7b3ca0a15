#!/usr/bin/env python3
"""The bank web sites and the bank browser's rules through the probe: sites
from the accounts' addresses in a real document, the download-or-show
decisions with their saved names, and the user agents.
Run as: website_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        doc = os.path.join(folder, "Sites.mirvo")

        def add(name, **extra):
            return {"op": "doc.addAccount", "path": doc, "name": name, "type": 0, "currency": "USD", **extra}

        answers = ask(probe, [
            {"op": "doc.create", "path": doc},
            add("A Checking", bankWebSiteURL="http://127.0.0.1/bank"),
            add("B Card", bankWebSiteURL="http://127.0.0.1/Cards/login", bankName="Card Co"),
            add("C Savings", bankWebSiteURL="http://127.0.0.1/bank", bankName="Test Bank"),
            add("D Old", bankWebSiteURL="http://127.0.0.1/old", hidden=True),
            add("E Slash", bankWebSiteURL="http://127.0.0.1/bank/"),
            add("F Cash"),
            {"op": "web.sites", "path": doc},
            add("G Bad", bankName=7),
            add("H Bad", hidden="yes"),
        ])
        created, *added, sites, bad_name, bad_hidden = answers
        check("document made", created.get("ok") is True)
        check("accounts added", all(a.get("ok") for a in added))
        check("hidden is kept", added[3]["result"]["hidden"] is True and added[0]["result"]["hidden"] is False)
        check("sites in account order, named by the last account, bank name first, text identity",
              sites["result"]["sites"] == [
                  {"name": "Test Bank", "url": "http://127.0.0.1/bank", "subtitle": "127.0.0.1/bank"},
                  {"name": "Card Co", "url": "http://127.0.0.1/Cards/login", "subtitle": "127.0.0.1/Cards/login"},
                  {"name": "E Slash", "url": "http://127.0.0.1/bank/", "subtitle": "127.0.0.1/bank/"}])
        check("a bank name that is no text is refused", bad_name.get("ok") is False)
        check("a hidden flag that is no boolean is refused", bad_hidden.get("ok") is False)

    def policy(mime, url, headers=None, can_show=None, **extra):
        request = {"op": "web.policy", "mimeType": mime, "url": url, "headers": headers, **extra}
        if can_show is not None:
            request["canShow"] = can_show
        return request

    cases = [
        (policy("application/octet-stream", "http://127.0.0.1/get",
                {"Content-Disposition": 'attachment; filename="Statement.QFX"'}, False), ("download", "Statement.QFX")),
        (policy("text/html", "http://127.0.0.1/get", {"content-disposition": "attachment; ofx"}, True),
         ("download", None)),
        (policy("text/plain", "http://127.0.0.1/get", {"Content-Disposition": 'attachment; filename="a/../../x.qfx"'}),
         ("download", "x.qfx")),
        (policy("text/plain", "http://127.0.0.1/get", {"Content-Disposition": "attachment; filename=\".\u0007.ofx\""}),
         ("download", "ofx")),
        (policy("application/x-ofx", "http://127.0.0.1/get", {}), ("download", None)),
        (policy("text/plain", "http://127.0.0.1/May.OFX", {}, True), ("download", None)),
        (policy("text/plain", "http://127.0.0.1/May.ofx?session=1", {}, True), ("show", None)),
        (policy("text/html", "http://127.0.0.1/", {}, True), ("show", None)),
        (policy("text/html", "http://127.0.0.1/"), ("show", None)),
        (policy("application/zip", "http://127.0.0.1/files.zip", {}, False), ("download", None)),
        (policy("application/zip", "http://127.0.0.1/files.zip", {}), ("download", None)),
        (policy("application/x-ofx", "http://127.0.0.1/get", {}, suggestedFilename=""),
         ("download", "mirvo_downloadfile.ofx")),
        (policy("application/x-ofx", "http://127.0.0.1/get", {}, suggestedFilename="../../etc/passwd"),
         ("download", "passwd")),
        (policy("text/html", "http://127.0.0.1/", {}, True, suggestedFilename="x.ofx"), ("show", None)),
    ]
    answers = ask(probe, [c for c, _ in cases] + [
        {"op": "web.userAgent", "WebBrowserIdentifierType": 0},
        {"op": "web.userAgent", "WebBrowserIdentifierType": 1},
        {"op": "web.userAgent"},
        {"op": "web.userAgent", "WebBrowserIdentifierType": "zero"},
        policy("text/html", "http://127.0.0.1/", {"Content-Disposition": 5}),
    ])
    for (request, (decision, filename)), got in zip(cases, answers):
        check(f"policy {request['mimeType']} {request['url']} {request.get('headers')}",
              got.get("ok") and got["result"] == {"decision": decision, "filename": filename})
    mirvo, safari, unset, bad_type, bad_header = answers[len(cases):]
    check("type 0 names Mirvo", mirvo["result"] == {"applicationName": "Version/4 Mirvo/533.16"})
    check("other types name the browser", safari["result"] == {"applicationName": "Version/5 Safari/533.16"})
    check("unset is the registered 1", unset["result"] == {"applicationName": "Version/5 Safari/533.16"})
    check("a type that is no number is refused", bad_type.get("ok") is False)
    check("a header value that is no text is refused", bad_header.get("ok") is False)
    return check.report("website ops")


if __name__ == "__main__":
    sys.exit(main())
