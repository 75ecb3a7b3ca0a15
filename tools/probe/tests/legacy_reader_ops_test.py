#!/usr/bin/env python3
"""The one-line text reader and the older CSV and QFX readers through the
probe: the answer's form, dates in the asked zone, the problems reported and
the readers' errors. Run as: legacy_reader_ops_test.py <probe>."""
import os
import sys
import tempfile

from probe_client import Checks, ask

TCF = ("Date\tLibell\u00e9\tRef\tCat\u00e9gorie\tNote\tType\tMontant\n"
       "25/12/05\tMarch\u00e9\t\tAlimentation\tNo\u00ebl\tVirement\t-1 234,50\n"
       "L\u00e9gumes\tMarch\u00e9\t\tAlimentation\t\t-20\n"
       "13/45/05\tX\t\t\t\t\t1\n")

QFX = ("OFXHEADER:100\n\n<OFX><INVTRANLIST>\n"
       "<REINVEST><DTTRADE>20050301093000<SECID><UNIQUEID>1</SECID><UNITS>2<UNITPRICE>3.5</REINVEST>\n"
       "</INVTRANLIST><SECLIST><SECINFO><SECID><UNIQUEID>1</SECID><SECNAME>Acme</SECINFO></SECLIST></OFX>\n")


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        missing = os.path.join(folder, "gone.qfx")
        answers = ask(probe, [
            {"op": "tcf.parse", "text": TCF, "dateFormat": "%d/%m/%y", "today": "2026-03-15"},
            {"op": "tcf.parse", "text": TCF, "timeZone": "Europe/Paris", "today": "2026-03-15"},
            {"op": "csv.legacyParse", "text": "12/25/05,\"Smith, John\",-5\nbad,x,1\n", "separator": ",",
             "dateFormat": "%m/%d/%y", "importOrder": ["date", "payee", "amount"], "today": "2026-03-15"},
            {"op": "csv.legacyParse", "text": "a,1\n", "dateFormat": None, "importOrder": ["payee", "amount"],
             "today": "2026-03-15"},
            {"op": "qfx.parse", "text": QFX},
            {"op": "qfx.parse", "text": "<OFX><STMTTRN><TRNAMT>1</STMTTRN><STMTTRN><NAME>x</MEMO></STMTTRN></OFX>"},
            {"op": "qfx.parse", "path": missing},
            {"op": "tcf.parse"},
            {"op": "tcf.parse", "text": "", "timeZone": "Nowhere/Atlantis"},
        ])

    tcf = answers[0].get("result", {})
    transactions = tcf.get("registers", [{}])[0].get("transactions", [])
    check("one TCF transaction with its split", len(transactions) == 1 and len(transactions[0].get("splits", [])) == 1)
    first = transactions[0] if transactions else {}
    check("TCF keys as written", first.get("date") == "2005-12-25T00:00:00+00:00" and first.get("amount") == "-1234.5"
          and first.get("transactionTypeName") == "Transfer" and first.get("memo") == "No\u00ebl")
    check("the TCF date problem", tcf.get("problems") == [{"line": 4, "code": "date", "text": "13/45/05"}])
    check("the answer's other keys", tcf.get("investment") is False and tcf.get("error") is None)
    paris = answers[1].get("result", {}).get("registers", [{}])[0].get("transactions", [{}])[0]
    check("dates in the asked zone", paris.get("date") == "2005-12-25T00:00:00+01:00")

    csv = answers[2].get("result", {})
    check("older CSV quoting", csv.get("registers") == [{"transactions": [
        {"date": "2005-12-25T00:00:00+00:00", "payee": "Smith, John", "amount": "-5"}]}])
    check("older CSV problem", csv.get("problems") == [{"line": 2, "code": "date", "text": "bad"}])
    check("no date format: no date key without a date column",
          answers[3].get("result", {}).get("registers") == [{"transactions": [{"payee": "a", "amount": "1"}]}])

    qfx = answers[4].get("result", {})
    check("QFX investment", qfx.get("investment") is True and qfx.get("registers") == [{"transactions": [
        {"date": "2005-03-01T09:30:00+00:00", "uniqueID": "1", "numberOfShares": "2", "price": "3.5",
         "amount": "7", "securityName": "Acme"}]}])
    broken = answers[5].get("result", {})
    check("QFX error keeps the whole transaction",
          (broken.get("error") or {}).get("domain") == "NSXMLParserErrorDomain"
          and broken.get("registers") == [{"transactions": [{"amount": "1"}]}])
    check("a missing file", (answers[6].get("result", {}).get("error") or {}).get("code") == 260)
    check("text is required", answers[7].get("ok") is False)
    check("an unknown zone is refused", answers[8].get("ok") is False)
    return check.report("legacy readers")


if __name__ == "__main__":
    sys.exit(main())
