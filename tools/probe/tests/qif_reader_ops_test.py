#!/usr/bin/env python3
"""The QIF reader through the probe, against another program that reads QIF:
Debian's Finance::QIF (libfinance-qif-perl) must find the same accounts,
counts, dates and amounts in a synthetic household book, whose registers
before the clean-up sum to the book's balances. Also date-format guessing
and the import text reader. Run as: qif_reader_ops_test.py <probe>."""
import json
import os
import subprocess
import sys
import tempfile
from collections import defaultdict
from decimal import Decimal

from probe_client import Checks, ask

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.environ.get("MIRVO_GEN_HOUSEHOLD", os.path.join(HERE, "..", "..", "testdata", "gen_household.py"))

# Each account's transactions as Finance::QIF reads them: account, date, amount.
PERL_READER = r'''
use strict;
use warnings;
use Finance::QIF;
my $qif = Finance::QIF->new(file => $ARGV[0], autodetect => 1);
my $account = "";
while (my $record = $qif->next) {
    my $header = $record->{header};
    if ($header eq "Account") { $account = $record->{name}; next; }
    next unless $header =~ /^Type:(Bank|CCard|Cash|Oth [AL])$/;
    print join("\t", $account, $record->{date}, $record->{transaction}), "\n";
}
'''


def peer_transactions(path):
    done = subprocess.run(["perl", "-e", PERL_READER, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True)
    accounts = defaultdict(list)
    for line in done.stdout.decode().splitlines():
        account, date, amount = line.split("\t")
        month, day, year = date.split("/")
        accounts[account].append((f"{year}-{month}-{day}", Decimal(amount.replace(",", ""))))
    return accounts


def probe_transactions(registers):
    accounts = defaultdict(list)
    for register in registers:
        for transaction in register["transactions"]:
            accounts[register.get("name")].append((transaction["date"][:10], Decimal(transaction["amount"])))
    return accounts


def main():
    probe = sys.argv[1]
    check = Checks()
    have_peer = subprocess.run(["perl", "-MFinance::QIF", "-e", "1"], stderr=subprocess.DEVNULL).returncode == 0
    if not have_peer:
        print("Finance::QIF is missing: run scripts/install-deps.sh")
        return 1

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, GENERATOR, "300", folder], check=True, stdout=subprocess.DEVNULL)
        book = os.path.join(folder, "household.qif")
        with open(os.path.join(folder, "expected.json")) as f:
            expected = json.load(f)
        raw, cleaned, guessed = ask(probe, [
            {"op": "qif.parse", "path": book, "dateFormat": "M/d/y", "cleanup": False, "today": "2026-03-15"},
            {"op": "qif.parse", "path": book, "dateFormat": "M/d/y", "today": "2026-03-15"},
            {"op": "date.guessFormat", "qif": open(book, encoding="utf-8").read()},
        ])
        check("the book reads", raw.get("ok") and cleaned.get("ok"))
        registers = raw["result"]["registers"]
        ours = probe_transactions(registers)
        theirs = peer_transactions(book)
        check("the same accounts as Finance::QIF", sorted(ours) == sorted(theirs))
        for account in theirs:
            check(f"{account}: the same count", len(ours[account]) == len(theirs[account]))
            check(f"{account}: the same dates and amounts", sorted(ours[account]) == sorted(theirs[account]))
            total = sum((amount for _, amount in ours[account]), Decimal(0))
            check(f"{account}: sums to its balance", total == Decimal(expected["balances"][account]))
        check("no problems in the book", raw["result"]["problems"] == [])
        kept = sum(len(r["transactions"]) for r in cleaned["result"]["registers"])
        check("after the clean-up each transaction once", kept == expected["transactions"])
        accounts = set(expected["balances"])
        totals = defaultdict(Decimal)
        for register in cleaned["result"]["registers"]:
            for transaction in register["transactions"]:
                lines = transaction["splits"] or [transaction]
                for line in lines:
                    if line.get("category") and line["category"] not in accounts:
                        totals[line["category"]] += Decimal(line["amount"])
        check("the categories add up to the book's totals",
              dict(totals) == {name: Decimal(total) for name, total in expected["categories"].items()})
        check("the book's dates are month first", guessed.get("result") == "M/d/y")

        # The harness's own shapes.
        latin = os.path.join(folder, "latin.qif")
        with open(latin, "wb") as f:
            f.write(b"!Type:Bank\r\nD1/ 5'01\r\nT1,234.56\r\nPCaf\xe9\r\n^\r\nD13/45/05\r\nT-1\r\n^\r\n")
        answers = ask(probe, [
            {"op": "qif.parse", "path": latin, "dateFormat": "M/d'yy", "today": "2026-03-15"},
            {"op": "file.readText", "path": latin},
            {"op": "file.readText", "path": os.path.join(folder, "missing.qif")},
            {"op": "qif.parse", "text": "!Type:Bank\nD1/2/05\nT5\n^\n", "dateFormat": None},
            {"op": "date.guessFormat", "dates": ["01/02/05", "13/02/05"], "style": "percent"},
            {"op": "date.guessFormat", "dates": ["1/5/05", "2005-01-13"]},
            {"op": "qif.parse", "path": os.path.join(folder, "missing.qif"), "dateFormat": "M/d/y"},
            {"op": "qif.parse", "text": "x", "path": latin},
        ])
        parsed = answers[0]["result"]
        first = parsed["registers"][0]["transactions"][0]
        check("a date with a blank and an apostrophe", first["date"] == "2001-01-05T00:00:00+00:00")
        check("amounts as exact text", first["amount"] == "1234.56")
        check("Windows-1252 text keeps its accents", first["payee"] == "Caf\u00e9")
        check("the unreadable date is reported by its line",
              parsed["problems"] == [{"line": 6, "code": "date", "text": "13/45/05"}])
        check("the example date", parsed["exampleDate"] == "2001-01-05T00:00:00+00:00")
        check("readText names the encoding",
              answers[1].get("result", {}).get("encoding") == "windows-1252"
              and "Caf\u00e9" in answers[1]["result"]["text"])
        check("a missing file is error 260", answers[2].get("ok") is False
              and answers[2]["error"]["domain"] == "NSCocoaErrorDomain" and answers[2]["error"]["code"] == 260)
        unformatted = answers[3]["result"]
        check("without a format dates stay as written",
              unformatted["registers"][0]["transactions"][0]["date"] == "1/2/05"
              and unformatted["exampleDate"] == "1/2/05")
        check("percent style", answers[4].get("result") == "%d/%m/%y")
        check("undecided dates give null", answers[5].get("ok") and answers[5]["result"] is None)
        check("a missing QIF file is the reader's error", answers[6].get("ok") is False
              and answers[6]["error"]["code"] == 260)
        check("text and path together are refused", answers[7].get("ok") is False)

    return check.report("qif reader ops")


if __name__ == "__main__":
    sys.exit(main())
