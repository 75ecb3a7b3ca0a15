#!/usr/bin/env python3
"""Check printing through the probe: words, content with an address book,
a check view's steps, pages, the set-up window storing a layout, and
printing it to a PDF that pdftotext and pdffonts read back.
Run as: check_printing_ops_test.py <probe>."""
import os
import shutil
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

HERE = os.path.dirname(os.path.abspath(__file__))
BOOK = os.path.join(HERE, "..", "..", "..", "testdata", "checkprinting", "addressbook.vcf")


def fields(answer):
    return {f["identifier"]: f for f in answer["result"]["fields"]}


def check_words_and_view(probe, check):
    words, wallet, deleted, resized, fixed = ask(probe, [
        {"op": "check.words", "values": ["123.45", "20", "1000", "0", "0.004", "-45.10", "99.999", None,
                                         "1000000000000000000000"]},
        {"op": "check.view", "style": 1, "frame": [0, 0, 612, 252], "steps": []},
        {"op": "check.view", "style": 3, "steps": [{"addField": 0}, {"addField": 0}, {"select": "all"},
                                                    {"delete": True}]},
        {"op": "check.view", "style": 0, "steps": [{"apply": [{"identifier": "memo",
                                                              "boundsFromString": "{{72, 188}, {4, 20}}"}]},
                                                    {"movePart": ["memo", 8, [10, 0]]}]},
        {"op": "check.view", "style": 3, "steps": [{"select": ["routingNumber", "memo"]},
                                                    {"font": {"family": "DejaVu Serif", "size": 20}}]},
    ])
    check("words", words["result"]["texts"] == [
        " One Hundred Twenty Three and 45/100", " Twenty  and 00/100", " One Thousand  and 00/100", "Zero", "Zero",
        " Forty Five and 10/100", " One Hundred  and 00/100", None, None])
    w = fields(wallet)
    check("wallet: payee and date", w["payee"]["bounds"][0] == 252 and w["date"]["bounds"][0] == 504)
    check("wallet: copperplate 12", w["payee"]["font"] == {"family": "Copperplate", "size": 12})
    d = fields(deleted)
    check("delete all keeps the custom fields", "payeeAddress" not in d and "signatureLine" in d and len(d) == 11)
    check("movePart at minimum width", fields(resized)["memo"]["bounds"] == [82, 188, 4, 20])
    f = fields(fixed)
    check("the fixed field keeps MICR", f["routingNumber"]["font"]["family"] == "GnuMICR"
          and f["memo"]["font"]["family"] == "DejaVu Serif")
    check("micr attributes", fixed["result"]["micr"] == {"family": "GnuMICR", "size": 12})


def check_pages(probe, check):
    pages, = ask(probe, [{"op": "check.pages", "paper": [612, 792], "margins": [0, 0, 0, 0], "checksPerPage": 3,
                          "topMargin": 0, "leftMargin": 0, "checkHeight": 252, "checkWidth": 612, "checks": 5}])
    r = pages["result"]
    check("pages: frames", [f[1] for f in r["frames"]] == [0, 252, 504, 797, 1049])
    check("pages: two", r["pages"] == 2 and r["viewSize"] == [612, 1589])
    check("pages: first page rectangle", r["rectForPage"][0] == [-3, 0, 622, 792])


def check_document(probe, check, folder):
    doc = os.path.join(folder, "Checks.mirvodoc")
    made = ask(probe, [
        {"op": "doc.create", "path": doc, "password": None},
        {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD", "number": "9876",
         "routingNumber": "011000015"},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-03-02", "title": "Omega", "currency": "USD",
         "checkNumber": 301, "lines": [{"account": "Checking", "amount": "-45.10"}]},
        {"op": "doc.addTransaction", "path": doc, "date": "2026-03-03", "title": "Alpha Beta Gamma",
         "currency": "USD", "lines": [{"account": "Checking", "amount": "-1250"}]},
    ])
    check("document made", all(a.get("ok") for a in made))
    first = made[2]["result"]["lines"][0]["uniqueID"]
    second = made[3]["result"]["lines"][0]["uniqueID"]
    pdf = os.path.join(folder, "checks.pdf")
    unprinted = os.path.join(folder, "none.pdf")
    content, unset, setup, again, printed, nil, letter, a4 = ask(probe, [
        {"op": "check.content", "path": doc, "lineItems": [first, second], "locale": "en_US", "timeZone": "UTC",
         "addressBook": BOOK, "meUID": "me-0001"},
        {"op": "check.print", "path": doc, "account": "Checking", "lineItems": [first], "pdf": unprinted},
        {"op": "check.setup", "path": doc, "account": "Checking", "paper": [612, 792],
         "steps": [{"checkStyle": 3}, {"drawsGrid": False}, {"save": True}]},
        {"op": "check.setup", "path": doc, "account": "Checking", "steps": []},
        {"op": "check.print", "path": doc, "account": "Checking", "lineItems": [second, first, second, first],
         "pdf": pdf, "locale": "en_US", "timeZone": "UTC", "addressBook": BOOK},
        {"op": "check.print", "path": doc, "account": "Checking", "lineItems": [first], "layout": None},
        {"op": "check.setup", "path": doc, "account": "Checking", "steps": [
            {"checkStyle": 0}, {"pageLayout": {"paper": [612, 792], "margins": [0, 0, 0, 0]}}]},
        {"op": "check.setup", "path": doc, "account": "Checking", "steps": [
            {"checkStyle": 0}, {"pageLayout": {"paper": [595, 842], "margins": [36, 18, 36, 18]}}]},
    ])
    one, two = content["result"]["checks"]
    check("content: first", one["accountNumber"] == "9876c 301" and one["routingNumber"] == "a011000015a"
          and one["amount"] == "45.10" and one["date"] == "3/2/26")
    check("content: payee address by first and last name", two["payeeAddress"].startswith("Alpha Beta Gamma\n3 Third"))
    check("content: no check number", two["checkNumber"] == "1" and two["accountNumber"] == "9876c 1")
    check("no stored layout opens the window", unset["result"] == {"setupWindow": True} and not os.path.exists(unprinted))
    s = setup["result"]
    check("setup: title", s["title"] == "Check Printing Setup for Checking")
    check("setup: custom checks all selectable", [v["selectable"] for v in s["checkViews"]] == [True, True, True])
    check("setup: grid default written", s["defaults"]["checkViewDrawsGrid"] is False)
    check("setup: the stored layout comes back", again["result"]["layoutInfo"]["checkStyle"] == 3
          and len(again["result"]["layoutInfo"]["graphicsAttributes"]) == 11)
    # OK in the page set-up, also on the paper already held, puts each check
    # in one printable slot: 10 points wider than between the margins, a
    # third of the height between them.
    check("setup: letter slots", [v["frame"] for v in letter["result"]["checkViews"]]
          == [[0, 0, 622, 264], [0, 264, 622, 264], [0, 528, 622, 264]]
          and letter["result"]["checkHeight"] == 264 and letter["result"]["checkWidth"] == 622)
    a4_height = (842 - 72) / 3
    check("setup: a4 slots", [v["frame"][3] for v in a4["result"]["checkViews"]] == [a4_height] * 3
          and a4["result"]["checkWidth"] == 595 - 36 + 10 and a4["result"]["pages"] == 1)
    p = printed["result"]
    check("print: four checks on two pages", p["pages"] == 2 and [c["page"] for c in p["checks"]] == [1, 1, 1, 2])
    check("print: no log", p["log"] == [])
    check("print: nil layout logged", nil["result"]["log"] == ["Check template layout info is nil, going to use default"])
    if shutil.which("pdftotext") and shutil.which("pdffonts"):
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True).stdout.decode()
        check("pdf: words", "One Thousand Two Hundred Fifty and 00/100" in text)
        check("pdf: order", text.index("Alpha Beta Gamma") < text.index("Omega"))
        fonts = subprocess.run(["pdffonts", pdf], stdout=subprocess.PIPE, check=True).stdout.decode()
        check("pdf: MICR embedded", any(l.startswith("GnuMICR") and " yes " in l for l in fonts.splitlines()))


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        check_words_and_view(probe, check)
        check_pages(probe, check)
        check_document(probe, check, folder)
    return check.report("check printing ops")


if __name__ == "__main__":
    sys.exit(main())
