#!/usr/bin/env python3
"""The older QFX reader against Debian's ofxparse (python3-ofxparse) on the
same statement, generated in the SGML form with unclosed leaf elements,
apostrophes, ampersands, Windows-1252 accents and check numbers (0 among
them). Each transaction's amount, instant, payee, memo and check number
must agree. Run as: legacy_qfx_peer_test.py <probe>."""
import datetime
import decimal
import os
import random
import sys
import tempfile

import ofxparse

from probe_client import Checks, ask

HEADER = ("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
          "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n")


def generated_statement(count):
    rng = random.Random(20)
    names = ["Joe's Diner", "Smith &amp; Sons", "Caf\u00e9 du Port", "ATM 42", "Grocer"]
    lines = [HEADER + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
             "<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>"
             "<BANKTRANLIST><DTSTART>20240101<DTEND>20241231"]
    for i in range(count):
        amount = decimal.Decimal(rng.randint(-500000, 200000)) / 100
        day = datetime.date(2024, 1, 1) + datetime.timedelta(days=rng.randint(0, 360))
        check = f"<CHECKNUM>{1000 + i if i else 0}" if i % 4 == 0 else ""
        lines.append(f"<STMTTRN><TRNTYPE>OTHER<DTPOSTED>{day:%Y%m%d}{rng.randint(0, 23):02}3000.000[-5:EST]"
                     f"<TRNAMT>{amount}<FITID>{i}{check}<NAME>{names[i % len(names)]}<MEMO>memo {i}</STMTTRN>")
    lines.append("</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20241231</LEDGERBAL></STMTRS></STMTTRNRS>"
                 "</BANKMSGSRSV1></OFX>\n")
    return "\n".join(lines)


def peer_transactions(path):
    with open(path, "rb") as f:
        ofx = ofxparse.OfxParser.parse(f)
    found = []
    for account in ofx.accounts:
        for t in account.statement.transactions:
            found.append((decimal.Decimal(t.amount), t.date.replace(tzinfo=None), t.payee or None, t.memo or None,
                          int(t.checknum) if t.checknum else None))
    return found


def our_transactions(answer):
    found = []
    for t in answer["registers"][0]["transactions"]:
        instant = datetime.datetime.fromisoformat(t["date"]).astimezone(datetime.timezone.utc).replace(tzinfo=None)
        found.append((decimal.Decimal(t["amount"]), instant, t.get("payee"), t.get("memo"),
                      t.get("checkNumber")))
    return found


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        generated = os.path.join(folder, "generated.qfx")
        with open(generated, "w", encoding="cp1252") as f:  # as its header says
            f.write(generated_statement(60))
        paths = [generated]
        # The statement writes its times five hours behind UTC.
        answers = ask(probe, [{"op": "qfx.parse", "path": p, "timeZone": "Etc/GMT+5"} for p in paths])
        for path, answer in zip(paths, answers):
            name = os.path.basename(path)
            result = answer.get("result") or {}
            check(f"{name} reads without error", answer.get("ok") and result.get("error") is None
                  and result.get("problems") == [])
            if not check.failures:
                ours, theirs = our_transactions(result), peer_transactions(path)
                check(f"{name}: {len(ours)} transactions against the peer's {len(theirs)}", len(ours) == len(theirs))
                for index, (mine, peer) in enumerate(zip(ours, theirs)):
                    # ofxparse decodes the entities itself; an apostrophe is the same either way.
                    check(f"{name} transaction {index}: {mine} against {peer}", mine == peer)
    return check.report("legacy QFX against ofxparse")


if __name__ == "__main__":
    sys.exit(main())
