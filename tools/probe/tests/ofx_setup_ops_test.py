#!/usr/bin/env python3
"""Setting an existing account up for direct download through the probe: the
account-type table, the save of a set-up into the account with its password
in a real Secret Service (a private bus and keyring for the run), switching
off, and the set-up window's answer rules.
Run as: ofx_setup_ops_test.py <probe>."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from probe_client import Checks, ask

ITEM = "Mirvo Security Keychain Item"
KIND = "Mirvo OFX Password"
HEADER = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n"
KEY_FORM = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 [0-9A-Fa-f-]{36}$")


def in_keyring_session(probe, requests, root):
    """Runs the probe inside a private session bus with an unlocked keyring;
    its answers and what secret-tool then finds of the OFX password items."""
    env = dict(os.environ)
    for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        path = os.path.join(root, name.lower())
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    requests_file = os.path.join(root, "requests.jsonl")
    with open(requests_file, "w") as out:
        out.write("".join(json.dumps(r) + "\n" for r in requests))
    script = ('printf pw | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1; '
              '"$1" < "$2" > "$2.answers"; status=$?; '
              'secret-tool search --all item "$3" kind "$4" > "$2.items" 2>&1; exit $status')
    done = subprocess.run(["dbus-run-session", "--", "sh", "-c", script, "sh", probe, requests_file, ITEM, KIND],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"probe exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    with open(requests_file + ".answers") as answers_file:
        answers = [json.loads(line) for line in answers_file.read().splitlines()]
    if len(answers) != len(requests):
        raise AssertionError(f"{len(requests)} requests, {len(answers)} answers")
    items = {}
    with open(requests_file + ".items") as items_file:
        current = {}
        for line in items_file.read().splitlines() + ["[end]"]:
            if line.startswith("["):
                if "attribute.account" in current:
                    items[current["attribute.account"]] = current.get("secret")
                current = {}
            elif " = " in line:
                name, value = line.split(" = ", 1)
                current[name.strip()] = value
    return answers, items


def window_save(doc, account, found, password="s3cret-1", client_id=False, now="2026-12-17T10:00:00Z",
                server="https://ofx.testbank.example/ofx"):
    user = {"username": "jane", "clientIDRequired": client_id}
    if password is not None:
        user["password"] = password
    return {"op": "ofx.saveSetup", "path": doc, "account": account, "clientUID": "CLIENT-1", "via": "setupWindow",
            "details": {"ProviderURL": server, "FID": "1001", "Org": "TestBank"}, "user": user, "found": found,
            "now": now}


def check_saves(probe, check):
    root = tempfile.mkdtemp(prefix="mirvo-ofxsetup-")
    try:
        doc = os.path.join(root, "Setup.mirvodoc")
        requests = [{"op": "doc.create", "path": doc, "password": None}]
        for name, kind in (("Checking", 0), ("Brokerage", 4), ("Retirement", 13), ("Card", 2), ("Second", 0),
                           ("New Savings", 1), ("New Brokerage", 4)):
            requests.append({"op": "doc.addAccount", "path": doc, "name": name, "type": kind, "currency": "USD"})
        first = len(requests)
        requests += [
            window_save(doc, "Checking", {"ACCTID": "1111", "BANKID": "121000248", "BROKERID": "b.example"},
                        client_id=True),
            window_save(doc, "Checking", {"ACCTID": "1111"}, password="s3cret-2"),  # no id: bankID stays
            window_save(doc, "Checking", {"ACCTID": "1111", "BANKID": "121000248"}, password=None),
            window_save(doc, "Brokerage", {"ACCTID": "B-1", "BROKERID": "broker.example",
                                           "INTU.BROKERID": "intu.example"}),
            window_save(doc, "Retirement", {"ACCTID": "R-1", "INTU.BROKERID": "intu.example"}, password=None),
            window_save(doc, "Card", {"ACCTID": "4111"}, password="card-pw"),
            # Same second as the card's set-up: still a key of its own.
            window_save(doc, "Second", {"ACCTID": "2222", "BANKID": "121000248"}, password="card-pw-2"),
            {"op": "ofx.disable", "path": doc, "account": "Card"},
            {"op": "ofx.settings", "path": doc, "account": "Card"},
            {"op": "ofx.disable", "path": doc, "account": "Card"},
            window_save(doc, "Card", {"ACCTID": "4111"}, password="card-pw-3", now="2026-12-17T10:05:00Z"),
            {"op": "ofx.saveSetup", "path": doc, "account": "New Savings", "clientUID": "CLIENT-1", "via": "newAccount",
             "fiInfo": {"serverURL": "https://ofx.testbank.example/ofx", "fid": "1001", "org": "TestBank",
                        "brokerId": "", "clientIDRequired": True},
             "setupInfo": {"username": "jane", "password": "new-pw", "accountNumber": "3333",
                           "routingNumber": "021000021"}, "now": "2026-05-31"},
            {"op": "ofx.saveSetup", "path": doc, "account": "New Brokerage", "clientUID": "CLIENT-1",
             "via": "newAccount", "fiInfo": {"serverURL": "https://ofx.broker.example/ofx", "fid": "77",
                                             "org": "Broker", "brokerId": "broker.example", "clientIDRequired": False},
             "setupInfo": {"username": "jane", "accountNumber": "X-9", "routingNumber": ""}, "now": "2026-05-31"},
            {"op": "ofx.settings", "path": doc, "account": "Checking"},
            {"op": "ofx.saveSetup", "path": doc, "account": "Nowhere", "via": "setupWindow", "details": {},
             "user": {}, "found": {}},
            {"op": "ofx.saveSetup", "path": doc, "account": "Checking", "via": "mail"},
        ]
        answers, items = in_keyring_session(probe, requests, root)
        results = [a.get("result") for a in answers]
        check("document and accounts made", all(a["ok"] for a in answers[:first]))
        saved, again, no_password, brokerage, retirement, card, second, disabled, gone, disabled_twice, \
            card_again, new_savings, new_brokerage, checking, unknown, bad_via = results[first:]

        settings = saved["settings"]
        check("window save: the settings", settings is not None and {k: settings[k] for k in (
            "serverURL", "bankID", "financialInstitutionID", "financialOrganization", "username", "accountNumber",
            "statementRequestType", "validSetup", "hasPasswordData")} == {
            "serverURL": "https://ofx.testbank.example/ofx", "bankID": "121000248", "financialInstitutionID": "1001",
            "financialOrganization": "TestBank", "username": "jane", "accountNumber": "1111",
            "statementRequestType": 1, "validSetup": True, "hasPasswordData": False})
        check("window save: the client-id flag in the import attributes",
              saved["importAttributes"].get("clientIDRequired") is True)
        key = settings["keychainKey"]
        check("new keychain key: date and time, then a UUID", KEY_FORM.match(key or "") is not None)
        check("no password in any answer", all("s3cret" not in json.dumps(r) for r in results if r is not None))
        check("second save: the same key", again["settings"]["keychainKey"] == key)
        check("second save without a routing number keeps the bank id", again["settings"]["bankID"] == "121000248")
        check("second save: the flag follows the user information",
              again["importAttributes"].get("clientIDRequired") is False)
        check("second save replaced the one item's password", items.get(key) == "s3cret-2")
        check("save without a password keeps the key", no_password["settings"]["keychainKey"] == key)
        check("broker id when there is no routing number", brokerage["settings"]["bankID"] == "broker.example")
        check("investment request for an investment account", brokerage["settings"]["statementRequestType"] == 3)
        check("INTU.BROKERID when there is no BROKERID", retirement["settings"]["bankID"] == "intu.example")
        check("401K asks for an investment statement", retirement["settings"]["statementRequestType"] == 3)
        check("no password, no key and no item", retirement["settings"]["keychainKey"] is None)
        check("card: credit-card request, no bank id", card["settings"]["statementRequestType"] == 2
              and card["settings"]["bankID"] is None)
        check("same second, different keys", second["settings"]["keychainKey"] != card["settings"]["keychainKey"])
        check("switching off deletes the settings", disabled == {"deleted": True} and gone["settings"] is None)
        check("switching off keeps the import attributes", "clientIDRequired" in gone["importAttributes"])
        check("switching off twice deletes nothing", disabled_twice == {"deleted": False})
        old_card_key = card["settings"]["keychainKey"]
        check("switching off keeps the keychain item", items.get(old_card_key) == "card-pw")
        check("set up again: a new key and item", card_again["settings"]["keychainKey"] != old_card_key
              and items.get(card_again["settings"]["keychainKey"]) == "card-pw-3")
        check("new account: the settings", new_savings["settings"]["bankID"] == "021000021"
              and new_savings["settings"]["accountNumber"] == "3333" and new_savings["settings"]["validSetup"])
        check("new account: three months back", new_savings["lastImportDate"] == "2026-02-28")
        check("new account: the client id recorded", new_savings["importAttributes"].get("clientIDRequired") is True
              and new_savings["importAttributes"].get("clientUID") == "CLIENT-1")
        check("new account: its password item", items.get(new_savings["settings"]["keychainKey"]) == "new-pw")
        check("new investment account: twelve months back and the broker id",
              new_brokerage["lastImportDate"] == "2025-05-31" and new_brokerage["settings"]["bankID"] == "broker.example"
              and new_brokerage["settings"]["keychainKey"] is None)
        check("settings read back after the saves", checking["settings"]["keychainKey"] == key
              and checking["lastImportDate"] is None)
        check("unknown account refused", not answers[-2]["ok"] and "Nowhere" in answers[-2]["error"]["message"])
        check("unknown via refused", not answers[-1]["ok"])
        # The document never holds a password: search its files for them.
        found_in_document = []
        for folder, _, files in os.walk(doc if os.path.isdir(doc) else root):
            for name in files:
                path = os.path.join(folder, name)
                if path.endswith((".answers", ".jsonl")):
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                found_in_document += [path for word in (b"s3cret", b"card-pw", b"new-pw") if word in data]
        check("no password in the document's files", not found_in_document)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def sign_on(code, message=None, extra=""):
    status = (f"<CODE>{code}" if code is not None else "") + "<SEVERITY>INFO" + (f"<MESSAGE>{message}" if message else "")
    return f"<SIGNONMSGSRSV1><SONRS><STATUS>{status}</STATUS><DTSERVER>20261217{extra}</SONRS></SIGNONMSGSRSV1>"


def account_list(code, rows):
    body = "".join(f"<ACCTINFO><BANKACCTINFO><BANKACCTFROM><BANKID>{bank}<ACCTID>{number}<ACCTTYPE>{kind}"
                   "</BANKACCTFROM><SVCSTATUS>ACTIVE</BANKACCTINFO></ACCTINFO>" for number, bank, kind in rows)
    return (HEADER + "<OFX>" + sign_on(code) + "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO"
            "</STATUS><ACCTINFORS>" + body + "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>")


def bank_statement(signon_code, statement_code, lines=0, message=None):
    transactions = "".join(f"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261201<TRNAMT>-1.00<FITID>{n}<NAME>Shop</STMTTRN>"
                           for n in range(lines))
    return (HEADER + "<OFX>" + sign_on(signon_code, message) + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>7<STATUS>"
            f"<CODE>{statement_code}<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>121000248"
            "<ACCTID>1111<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20261101<DTEND>20261217"
            + transactions + "</BANKTRANLIST><LEDGERBAL><BALAMT>10.00<DTASOF>20261217</LEDGERBAL></STMTRS>"
            "</STMTTRNRS></BANKMSGSRSV1></OFX>")


def investment_statement(signon_code, statement_code):
    status = f"<STATUS><CODE>{statement_code}<SEVERITY>INFO</STATUS>" if statement_code is not None else ""
    return (HEADER + "<OFX>" + sign_on(signon_code) + "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>8" + status
            + "<INVSTMTRS><DTASOF>20261217<CURDEF>USD<INVACCTFROM><BROKERID>broker.example<ACCTID>B-1</INVACCTFROM>"
            "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>")


def window_answer(request_type, response, **extra):
    return {"op": "ofx.answer", "flow": "setupWindow", "requestType": request_type, "accountRequestType": 1,
            "institution": "Test Bank", "username": "jane", "password": "pw", "clientIDRequired": False,
            "response": response, "failed": False, **extra}


SIGNON_ERROR = ("Mirvo could not signon to Test Bank.  Please make sure your username and password are correct.  "
                "The username may be your SS# or an account # or something assigned to you by your financial "
                "institution. Your password might be the same as a password you use to log into your bank's website "
                "or it may be assigned to you.")


def check_answers(probe, check):
    profile_wants_id = (HEADER + "<OFX>" + sign_on(0) + "<PROFMSGSRSV1><PROFTRNRS><STATUS><CODE>0<SEVERITY>INFO"
                        "</STATUS><PROFRS><SIGNONINFOLIST><SIGNONINFO><CLIENTUIDREQ>Y</SIGNONINFO></SIGNONINFOLIST>"
                        "</PROFRS></PROFTRNRS></PROFMSGSRSV1></OFX>")
    test = {"accountNumber": "1111", "routingNumber": "021000021"}
    # (name, request, expected subset of the answer)
    cases = [
        ("profile asking for a client id goes on", window_answer(5, profile_wants_id),
         {"pane": 2, "next": 6, "clientIDRequired": True, "alert": None}),
        ("failed profile goes on", window_answer(5, None, failed=True), {"next": 6, "alert": None}),
        ("profile without status goes on", window_answer(5, HEADER + "<OFX>" + sign_on(None) + "</OFX>"),
         {"next": 6}),
        ("one account is saved at once, unavailable as Unknown",
         window_answer(6, account_list(0, [("1111", "UNAVAILABLE", "CHECKING")])),
         {"pane": 3, "saved": {"ACCTID": "1111", "BANKID": "Unknown", "ACCTTYPE": "CHECKING", "SVCSTATUS": "ACTIVE"},
          "alert": None}),
        ("two accounts with 15510 are listed",
         window_answer(6, account_list(15510, [("1111", "121", "CHECKING"), ("2222", "121", "unavailable")])),
         {"pane": 4, "saved": None,
          "accounts": [{"ACCTID": "1111", "BANKID": "121", "ACCTTYPE": "CHECKING", "SVCSTATUS": "ACTIVE"},
                       {"ACCTID": "2222", "BANKID": "121", "ACCTTYPE": "Unknown", "SVCSTATUS": "ACTIVE"}]}),
        ("no accounts: by hand", window_answer(6, account_list(0, [])), {"pane": 7, "saved": None}),
        ("new password demanded", window_answer(6, HEADER + "<OFX>" + sign_on(15000) + "</OFX>"),
         {"pane": 6, "next": 7, "clientIDRequired": True, "alert": None}),
        ("wrong password", window_answer(6, HEADER + "<OFX>" + sign_on(15500, "Bad login") + "</OFX>"),
         {"pane": 1, "alert": {"title": "Signon Error", "text": SIGNON_ERROR + '\n\nServer said, "Bad login"'}}),
        ("account information without status: by hand, no success",
         window_answer(6, HEADER + "<OFX>" + sign_on(None) + "</OFX>"), {"pane": 7, "saved": None}),
        ("web page instead of OFX: by hand", window_answer(6, "<html><body>busy</body></html>"), {"pane": 7}),
        ("other error code: by hand", window_answer(6, HEADER + "<OFX>" + sign_on(2000) + "</OFX>"),
         {"pane": 7, "alert": None}),
        ("failed account information: sign-on again", window_answer(6, None, failed=True),
         {"pane": 1, "alert": {"title": "Connection Failed", "text": "Could not connect to the server."}}),
        ("password changed", window_answer(7, HEADER + "<OFX>" + sign_on(0) + "</OFX>", newPassword="n3w"),
         {"next": 6, "alert": {"title": "Password Changed Successfully", "text": ""}}),
        ("password change without status is no success",
         window_answer(7, HEADER + "<OFX>" + sign_on(None) + "</OFX>", newPassword="n3w"),
         {"pane": 6, "next": 7, "alert": {"title": "Error Occurred", "text": SIGNON_ERROR.replace(
             "could not signon to", "encountered an error when talking to") + "\n\nCryptic error code 2000."}}),
        ("password change refused sign-on", window_answer(7, HEADER + "<OFX>" + sign_on(15500) + "</OFX>"),
         {"pane": 1, "next": None, "alert": {"title": "Signon Error", "text": SIGNON_ERROR}}),
        ("test download: empty bank statement with status 0 succeeds", window_answer(1, bank_statement(0, 0), **test),
         {"pane": 3, "saved": {"ACCTID": "1111", "BANKID": "021000021"}, "alert": None}),
        ("test download: transactions succeed", window_answer(1, bank_statement(0, 2000, lines=2), **test),
         {"pane": 3}),
        ("test download: a Success text proves nothing",
         window_answer(1, bank_statement(15500, 15500, message="Success"), **test),
         {"pane": 7, "saved": None, "alert": {"title": "Signon Error", "text": SIGNON_ERROR + '\n\nServer said, "Success"'}}),
        ("test download: account not found", window_answer(1, bank_statement(0, 2003), **test),
         {"pane": 7, "alert": {"title": "Account Not Found", "text": "Mirvo encountered an error when talking to Test "
                               "Bank. The account could not be found.  Please check the account number and try "
                               "again.\n\nCryptic error code 2003."}}),
        ("test download: sign-on only, no statement",
         window_answer(1, HEADER + "<OFX>" + sign_on(0, "Hello") + "</OFX>", **test),
         {"pane": 7, "alert": {"title": "", "text": '\n\nServer said, "Hello"'}}),
        ("test download: not OFX", window_answer(1, None, **test),
         {"pane": 7, "alert": {"title": "Error Occurred", "text": SIGNON_ERROR.replace(
             "could not signon to", "encountered an error when talking to") + "\n\nCryptic error code 2000."}}),
        ("investment test download: both codes 0",
         window_answer(3, investment_statement(0, 0), accountRequestType=3, accountNumber="B-1",
                       details={"BrokerID": "broker.example"}),
         {"pane": 3, "saved": {"ACCTID": "B-1", "BANKID": "broker.example"}}),
        ("investment test download: no statement status",
         window_answer(3, investment_statement(0, None), accountRequestType=3, accountNumber="B-1"),
         {"pane": 7, "alert": {"title": "", "text": ""}}),
        ("test download: failed connection", window_answer(1, None, failed=True, **test),
         {"pane": 1, "alert": {"title": "Connection Failed", "text": "Could not connect to the server."}}),
    ]
    requests = [request for _, request, _ in cases]
    requests.append({"op": "ofx.answer", "flow": "newAccount", "requestType": 6, "accountRequestType": 1,
                     "institution": "Test Bank", "username": "jane", "password": "pw", "clientIDRequired": False,
                     "response": account_list(0, [("1111", "121", "CHECKING")]), "failed": False})
    requests.append(window_answer(6, None, flow="elsewhere"))
    answers = ask(probe, requests)
    for (name, _, expected), answer in zip(cases, answers):
        result = answer.get("result") or {}
        check(name, answer["ok"] and all(result.get(k) == v for k, v in expected.items()))
        if answer["ok"] and not all(result.get(k) == v for k, v in expected.items()):
            print(name, json.dumps(result))
    new_account = answers[len(cases)]
    check("the new-account flow keeps its answer", new_account["ok"]
          and new_account["result"]["pane"] == "QVTNewAccountOFXAccountPickerViewController")
    check("unknown flow refused", not answers[-1]["ok"])


def check_account_types(probe, check):
    expected = {0: (1, "CHECKING"), 1: (1, "SAVINGS"), 2: (2, None), 3: (1, None), 4: (3, None), 7: (1, None),
                8: (1, None), 9: (1, None), 10: (1, None), 11: (1, "MONEYMRKT"), 12: (1, "CREDITLINE"),
                13: (3, None)}
    order = [13, 0, 2, 4, 1, 11, 12, 3, 7, 8, 9, 10]
    answer = ask(probe, [{"op": "ofx.accountTypes", "types": order}, {"op": "ofx.accountTypes", "types": ["0"]}])
    rows = answer[0]["result"]["rows"]
    check("account types: the table in the asked order", rows == [
        {"type": t, "statementRequestType": expected[t][0], "accountTypeString": expected[t][1]} for t in order])
    check("account types: a text is refused", not answer[1]["ok"])


def main():
    probe = sys.argv[1]
    check = Checks()
    check_account_types(probe, check)
    check_answers(probe, check)
    if shutil.which("dbus-run-session") and shutil.which("gnome-keyring-daemon") and shutil.which("secret-tool"):
        check_saves(probe, check)
    else:
        print("SKIPPED: saves need dbus-run-session, gnome-keyring-daemon and secret-tool")
    return check.report("ofx set-up ops")


if __name__ == "__main__":
    sys.exit(main())
