#!/usr/bin/env python3
"""The probe's import insertion on a real document: the transactions made,
what is stored, and a run killed half-way storing nothing.
Run as: import_insert_ops_test.py <probe>."""
import json
import sqlite3
import subprocess
import sys
import tempfile
import time

from probe_client import Checks, ask


def dec(text):
    return {"$decimal": text}


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Savings", "type": 1, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Brokerage", "type": 4, "currency": "USD"},
            {"op": "doc.addSecurity", "path": doc, "name": "Acme Corp", "symbol": "ACME", "currency": "USD"},
        ])
        check("setup", all(a.get("ok") for a in setup))
        check("security answer", setup[4].get("result", {}).get("symbol") == "ACME"
              and setup[4]["result"].get("name") == "Acme Corp" and setup[4]["result"].get("uniqueID"))

        def insert(items, account="Checking", package="background", cancel_after=None):
            return {"op": "import.insert", "path": doc, "account": account, "items": items,
                    "package": package, "cancelAfter": cancel_after}

        scratch, = ask(probe, [insert([
            {"amount": dec("-100")},
            {"amount": "12.50", "payee": "Refund", "transactionTypeName": "Withdrawl", "checkNumber": 0},
            {"amount": dec("-80"), "category": "Travel:Hotel"},
            {"amount": dec("-20"), "category": "Travel:Hotel"},
            {"amount": dec("-30"), "category": "Savings"},
            {"amount": dec("-50"), "splits": [{"category": "Food", "amount": dec("-50")}]},
        ], package="scratch")])
        result = scratch.get("result", {})
        txs = result.get("transactions", [])
        check("scratch run answers", scratch.get("ok") and len(txs) == 6)
        check("callbacks", result.get("didProcess") == 6 and result.get("didFinish") == 1 and result.get("error") is None)
        check("scratch never saves", result.get("saved") is False)
        if len(txs) == 6:
            only = txs[0]
            check("only an amount", only["type"] == "Withdrawal" and only["title"] is None
                  and [(l["account"], l["amount"]) for l in only["lines"]] == [("Checking", "-100"), (None, "100")])
            check("text amount, misspelt type, no check number", txs[1]["type"] == "Deposit"
                  and txs[1]["lines"][0]["amount"] in ("12.50", "12.5") and txs[1]["checkNumber"] is None)
            check("made category reused", txs[2]["lines"][1]["account"] == "Travel:Hotel"
                  and txs[3]["lines"][1]["account"] == "Travel:Hotel")
            check("transfer", txs[4]["lines"][1]["account"] == "Savings")
            check("one split makes three lines", [(l["account"], l["amount"]) for l in txs[5]["lines"]]
                  == [("Checking", "-50"), (None, "0"), ("Food", "50")])
            check("every line cleared", all(l["cleared"] for t in txs for l in t["lines"]))
        check("made categories", result.get("madeCategories") == [
            {"fullName": "Travel", "debit": True}, {"fullName": "Travel:Hotel", "debit": True},
            {"fullName": "Food", "debit": True}])

        register, = ask(probe, [{"op": "doc.register", "path": doc, "account": "Checking"}])
        check("a scratch run stores nothing", register.get("ok") and register["result"] == [])

        sell, = ask(probe, [insert([
            {"transactionTypeName": "Sell", "symbol": "ACME", "numberOfShares": dec("10"), "price": dec("2"),
             "amount": dec("20"), "memo": "trim"},
        ], account="Brokerage")])
        lines = sell.get("result", {}).get("transactions", [{}])[0].get("lines", [{}])
        check("sell stores negative shares", lines[0].get("shares") == "-10" and lines[0].get("security") == "ACME")
        check("symbol appended to the memo", lines[0].get("memo") == "trim ACME")
        check("background run saves", sell.get("result", {}).get("saved") is True)

        cancelled, register = ask(probe, [insert([{"amount": dec(str(-i))} for i in range(1, 6)], cancel_after=2),
                                          {"op": "doc.register", "path": doc, "account": "Checking"}])
        result = cancelled.get("result", {})
        check("cancel in the second callback", result.get("didProcess") == 2 and result.get("didFinish") == 1
              and len(result.get("transactions", [])) == 3)
        check("a cancelled run stores nothing", result.get("saved") is False and register.get("result") == [])

        saved, register = ask(probe, [insert([{"amount": dec("-1"), "payee": "A"}, {"amount": dec("2"), "payee": "B"}]),
                                      {"op": "doc.register", "path": doc, "account": "Checking"}])
        check("stored once", saved.get("result", {}).get("saved") is True
              and sorted(r["title"] for r in register.get("result", [])) == ["A", "B"])

        bad, = ask(probe, [{"op": "import.insert", "path": doc, "account": "Nowhere", "items": []}])
        check("unknown account refused", not bad.get("ok"))

        # Killed amid a long statement: all of it or none of it is stored.
        many = [{"amount": dec("-1"), "payee": "Bulk", "category": "Bulk:Item"} for _ in range(20000)]
        child = subprocess.Popen([probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        child.stdin.write((json.dumps(insert(many)) + "\n").encode())
        child.stdin.flush()
        time.sleep(0.5)
        child.kill()
        child.wait()
        register, = ask(probe, [{"op": "doc.register", "path": doc, "account": "Checking"}])
        bulk = sum(1 for r in register.get("result", []) if r["title"] == "Bulk")
        check("killed run stored none or all", register.get("ok") and bulk in (0, 20000))

        # A store another writer holds: the save fails (after the store's
        # busy wait) and its error is the answer; nothing is stored.
        holder = sqlite3.connect(doc + "/accountsData.mirvo", isolation_level=None)
        holder.execute("BEGIN EXCLUSIVE")
        failed, = ask(probe, [insert([{"amount": dec("-3"), "payee": "Blocked"}])])
        holder.execute("ROLLBACK")
        holder.close()
        result = failed.get("result", {})
        check("failed save reported", failed.get("ok") and result.get("saved") is False
              and (result.get("error") or {}).get("domain") == "MirvoStoreErrorDomain")
        register, = ask(probe, [{"op": "doc.register", "path": doc, "account": "Checking"}])
        check("failed save stored nothing", all(r["title"] != "Blocked" for r in register.get("result", [])))

    return check.report("import insert ops")


if __name__ == "__main__":
    sys.exit(main())
