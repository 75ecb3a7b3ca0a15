#!/usr/bin/env python3
"""The transport form of transactions between programs: what mirvo-probe
archives is an ordinary keyed archive that Python's plistlib reads, with
the form's classes, keys and coders; archives made here paste back, and
hostile ones are refused without changing the document.
Run as: transport_plistlib_test.py <mirvo-probe> <transport-fixture>."""
import base64
import copy
import decimal
import json
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile


def ask(probe, requests):
    payload = "".join(json.dumps(r) + "\n" for r in requests).encode()
    done = subprocess.run([probe], input=payload, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"probe exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    answers = [json.loads(line) for line in done.stdout.decode().splitlines()]
    if len(answers) != len(requests):
        raise AssertionError(f"{len(requests)} requests, {len(answers)} answers")
    return answers


class Archive:
    """A keyed archive as plistlib reads it, followed as an unarchiver would."""

    def __init__(self, raw):
        self.plist = plistlib.loads(raw)
        self.objects = self.plist["$objects"]

    def entry(self, uid):
        return self.objects[uid.data]

    def class_of(self, entry):
        return self.objects[entry["$class"].data]

    def value(self, uid):
        entry = self.entry(uid)
        if entry == "$null":
            return None
        if not isinstance(entry, dict):
            return entry
        name = self.class_of(entry)["$classname"]
        if name == "NSDecimalNumber":
            words = entry["NS.mantissa"]
            mantissa = 0
            for i in reversed(range(entry["NS.length"])):
                mantissa = (mantissa << 16) | int.from_bytes(words[2 * i:2 * i + 2], "little")
            number = decimal.Decimal(mantissa).scaleb(entry["NS.exponent"])
            return -number if entry["NS.negative"] else number
        if name in ("NSArray", "NSMutableArray"):
            return [self.value(member) for member in entry["NS.objects"]]
        return ("object", name, entry)

    def append(self, value):
        self.objects.append(value)
        return plistlib.UID(len(self.objects) - 1)

    def dumps(self):
        return base64.b64encode(plistlib.dumps(self.plist, fmt=plistlib.FMT_BINARY)).decode()


def main():
    probe, fixture = sys.argv[1], sys.argv[2]
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

    folder = tempfile.mkdtemp()
    try:
        path = os.path.join(folder, "Household.mirvodoc")
        made = subprocess.run([fixture, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if made.returncode != 0:
            raise AssertionError(f"fixture failed: {made.stderr.decode(errors='replace')}")
        ids = json.loads(made.stdout)

        transported = ask(probe, [
            {"op": "doc.transport", "path": path, "transaction": ids["split"], "line": 0},
            {"op": "doc.transport", "path": path, "transaction": ids["transfer"], "line": 0},
            {"op": "doc.transport", "path": path, "transaction": "no such id", "line": 0},
        ])
        check("transport answers", transported[0].get("ok") and transported[1].get("ok"))
        check("unknown transaction refused", transported[2].get("ok") is False)
        raw = base64.b64decode(transported[0]["result"])
        check("binary property list", raw.startswith(b"bplist00"))
        archive = Archive(raw)
        check("$archiver", archive.plist.get("$archiver") == "NSKeyedArchiver")
        root = archive.value(archive.plist["$top"]["root"])
        check("root is an array of one", isinstance(root, list) and len(root) == 1)
        _, name, form = root[0]
        check("form class", name == "QVTDehydratedTransaction")
        check("form class chain", archive.class_of(form)["$classes"] == ["QVTDehydratedTransaction", "NSObject"])
        keys = set(form) - {"$class"}
        check("form keys", keys == {
            "title", "note", "amount", "date", "transactionTypeID", "exchangeRate", "cleared", "accountID",
            "accountFullName", "dehydrateLineItems", "securityID", "securityName", "securitySymbol",
            "securityCurrencyCode", "securityPricePerShare", "securityShares", "securityCommission",
            "securityIncome", "securityDistribution"})
        check("no check number, currency, statement or attachment",
              not keys & {"checkNumber", "currency", "statement", "fileAttachment"})
        check("title", archive.value(form["title"]) == "Hardware Caf\u00e9")
        check("amount", archive.value(form["amount"]) == decimal.Decimal("-40"))
        check("account name", archive.value(form["accountFullName"]) == "\u2022Checking")
        check("type", archive.value(form["transactionTypeID"]) == "POS")
        check("distribution is a plain integer", form["securityDistribution"] == 0)
        check("no security", archive.value(form["securityID"]) is None)
        lines = archive.value(form["dehydrateLineItems"])
        check("two sibling forms", len(lines) == 2 and all(line[1] == "QVTDehydratedLineItem" for line in lines))
        tiles = lines[0][2]
        check("sibling memo", archive.value(tiles["memo"]) == "tiles")
        check("sibling amount", archive.value(tiles["transactionAmount"]) == decimal.Decimal("30"))
        _, account_class, account = archive.value(tiles["dehydratedAccount"])
        check("account class", account_class == "QVTDehydratedAccount")
        check("account role integer", account["accountRole"] == 2)
        check("debit is a boolean", account["debitAccount"] is True)
        check("taxable is a boolean", account["taxableAccount"] is True)
        check("full name", archive.value(account["accountFullName"]) == "Home:Repairs")
        check("tax code", archive.value(account["accountTaxCode"]) == "T-44")

        # A form rebuilt without most keys, one asking for a security in
        # dollars, and hostile ones.
        bare = copy.deepcopy(archive)
        bare_form = bare.value(bare.plist["$top"]["root"])[0][2]
        for key in list(bare_form):
            if key not in ("$class", "amount", "date"):
                del bare_form[key]
        trade = copy.deepcopy(archive)
        trade_form = trade.value(trade.plist["$top"]["root"])[0][2]
        trade_form["securityID"] = trade.append("S-1")
        trade_form["securitySymbol"] = trade.append("ACM")
        trade_form["securityCurrencyCode"] = trade.append("USD")
        hostile = copy.deepcopy(archive)
        hostile_form = hostile.value(hostile.plist["$top"]["root"])[0][2]
        dictionary_class = hostile.append({"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]})
        hostile_form["title"] = hostile.append({"$class": dictionary_class, "NS.keys": [], "NS.objects": []})
        wrong = copy.deepcopy(archive)
        wrong_form = wrong.value(wrong.plist["$top"]["root"])[0][2]
        wrong_form["amount"] = wrong_form["title"]

        answers = ask(probe, [
            {"op": "doc.hydrate", "path": path, "account": "Savings", "data": transported[0]["result"]},
            {"op": "doc.hydrate", "path": path, "account": "Savings", "data": transported[1]["result"]},
            {"op": "doc.hydrate", "path": path, "account": "Savings", "data": bare.dumps()},
            {"op": "doc.hydrate", "path": path, "account": "Brokerage", "data": trade.dumps()},
            {"op": "doc.hydrate", "path": path, "account": "Savings", "data": hostile.dumps()},
            {"op": "doc.hydrate", "path": path, "account": "Savings", "data": wrong.dumps()},
            {"op": "doc.hydrate", "path": path, "account": "Savings",
             "data": base64.b64encode(b"bplist00 junk").decode()},
            {"op": "doc.hydrate", "path": path, "account": "Food", "data": transported[0]["result"]},
            {"op": "doc.total", "path": path, "account": "Food", "from": None, "to": None, "sumType": 0,
             "currency": "USD"},
            {"op": "doc.total", "path": path, "account": "Savings", "from": "2026-04-01", "to": "2026-04-03",
             "sumType": 1, "currency": "USD"},
            {"op": "doc.total", "path": path, "account": "Euro Savings", "from": None, "to": None, "sumType": 0,
             "currency": "USD"},
            {"op": "doc.total", "path": path, "account": None, "from": None, "to": None, "sumType": 2,
             "currency": "USD"},
            {"op": "doc.total", "path": path, "account": "Brokerage", "sumType": 0, "currency": "USD"},
        ])
        pasted = answers[0].get("result", {}).get("transactions", [])
        check("one transaction pasted", len(pasted) == 1)
        if pasted:
            legs = [(line["account"], line["transactionAmount"]) for line in pasted[0]["lines"]]
            check(f"pasted legs {legs}", legs == [("Savings", "-40"), ("Home:Repairs", "30"), ("Food", "10")])
            check("pasted type", pasted[0]["type"] == "POS")
            check("pasted currency", pasted[0]["currency"] == "USD")
            check("pasted running balance", pasted[0]["lines"][0]["runningBalance"] == "-40")
            check("pasted memo", pasted[0]["lines"][1]["memo"] == "tiles")
        euro = answers[1].get("result", {}).get("transactions", [{}])[0].get("lines", [])
        check(f"foreign-currency sibling keeps its rate {euro}", len(euro) == 2 and euro[1]["account"] == "Euro Savings"
              and euro[1]["exchangeRate"] == "0.9" and euro[1]["accountAmount"] == "90")
        bare_lines = answers[2].get("result", {}).get("transactions", [{}])[0].get("lines", [])
        check(f"bare form pastes with its own uncategorised line {bare_lines}",
              [(line["account"], line["transactionAmount"]) for line in bare_lines] == [("Savings", "-40"), (None, "40")])
        refused = answers[3].get("error", {})
        check(f"security currency refused {refused}", refused.get("domain") == "TransactionHydrationError"
              and refused.get("code") == 136)
        check("disallowed class refused", answers[4].get("error", {}).get("domain") == "MirvoKeyedArchive"
              and answers[4]["error"].get("code") == 2)
        check("wrong kind of value refused", answers[5].get("error", {}).get("code") == 1)
        check("junk refused", answers[6].get("ok") is False)
        check("only source accounts take a paste", answers[7].get("ok") is False)
        check(f"food total {answers[8]}", answers[8].get("result") == {"total": "20", "missingRates": []})
        # Savings before 3 April: the pasted split and the bare form (the pasted transfer is on 3 April).
        check(f"savings negatives {answers[9]}", answers[9].get("result") == {"total": "-80", "missingRates": []})
        check(f"euro total without a rate {answers[10]}",
              answers[10].get("result") == {"total": "180", "missingRates": [["EUR", "USD"]]})
        check(f"uncategorised positives {answers[11]}", answers[11].get("result", {}).get("total") == "40")
        check(f"nothing reached the brokerage {answers[12]}", answers[12].get("result", {}).get("total") == "0")
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    if failures:
        for failure in failures:
            print("FAIL:", failure)
        return 1
    print("transport form: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
