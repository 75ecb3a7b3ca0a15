#!/usr/bin/env python3
"""The new-account assistant's online-banking steps through the probe: the
institution list's search, the chosen institution and the sign-on answers.
Run as: new_account_ofx_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask

OTHER = "Other Financial Institution"
HEADER = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n"


def sign_on(code, message=None):
    status = (f"<CODE>{code}" if code is not None else "") + "<SEVERITY>INFO" + (f"<MESSAGE>{message}" if message else "")
    return f"<SIGNONMSGSRSV1><SONRS><STATUS>{status}</STATUS><DTSERVER>20261217</SONRS></SIGNONMSGSRSV1>"


def accounts(code, rows):
    body = "".join(f"<ACCTINFO><BANKACCTINFO><BANKACCTFROM><BANKID>{bank}<ACCTID>{number}"
                   + (f"<ACCTTYPE>{kind}" if kind else "") + f"</BANKACCTFROM><SVCSTATUS>{status}</BANKACCTINFO></ACCTINFO>"
                   for number, bank, kind, status in rows)
    return (HEADER + "<OFX>" + sign_on(code) + "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO"
            "</STATUS><ACCTINFORS>" + body + "</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>")


def answer(request_type, response, **extra):
    return {"op": "ofx.answer.newAccount", "flow": "newAccount", "requestType": request_type, "accountRequestType": 1,
            "institution": "Acme Bank", "username": "jane", "password": "pw", "clientIDRequired": False,
            "response": response, "failed": False, **extra}


def main():
    probe = sys.argv[1]
    check = Checks()
    institutions = [{"name": "zeta bank", "guid": "z", "supportsOFX": True},
                    {"name": "Acme Bank", "guid": "a", "supportsOFX": False},
                    {"name": "Pine Credit Union", "guid": "p", "supportsOFX": True}]
    profile = (HEADER + "<OFX>" + sign_on(0) + "<PROFMSGSRSV1><PROFTRNRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><PROFRS>"
               "<SIGNONINFOLIST><SIGNONINFO><CLIENTUIDREQ>Y</SIGNONINFO></SIGNONINFOLIST></PROFRS></PROFTRNRS>"
               "</PROFMSGSRSV1></OFX>")
    (everything, bank, none, detail, web_only, no_guid, other, named_other, climbing, profile_answer, listed, refused, missing,
     page, failed, pin) = ask(probe, [
        {"op": "ofx.institutions", "institutions": institutions, "search": None},
        {"op": "ofx.institutions", "institutions": institutions, "search": "BANK"},
        {"op": "ofx.institutions", "institutions": institutions, "search": "savings"},
        {"op": "ofx.fiInfo", "record": institutions[0],
         "details": {"Name": "Zeta", "ProviderURL": "https://ofx.zeta.test/", "OFXHeaderVer": "200",
                     "Website1": "https://zeta.test/", "UsesWebPwd": "y", "FID": "77"}},
        {"op": "ofx.fiInfo", "record": institutions[1], "details": {"ProviderURL": "https://ofx.acme.test/"}},
        {"op": "ofx.fiInfo", "record": {"name": "Nameless", "supportsOFX": True}, "details": {"Name": "X"}},
        {"op": "ofx.fiInfo", "otherEntry": True},
        {"op": "ofx.fiInfo", "record": {"name": OTHER}},
        {"op": "ofx.fiInfo", "record": {"name": "Acme Bank", "guid": "../x", "supportsOFX": True},
         "details": {"ProviderURL": "https://ofx.acme.test/"}},
        answer(5, profile),
        answer(6, accounts(1, [("1", "121", "SAVINGS", "ACTIVE"), ("2", "121", None, "INACTIVE")])),
        answer(6, accounts(15500, [])),
        answer(7, HEADER + "<OFX>" + sign_on(None) + "</OFX>"),
        answer(6, "<html><head></head><body>busy</body></html>"),
        answer(5, None, failed=True),
        answer(6, accounts(15000, [])),
    ])
    check("unfiltered list, sorted by name with the other entry among them",
          everything["result"]["visible"] == [{"name": "Acme Bank", "connection": "Web"},
                                               {"name": OTHER, "connection": "Web"},
                                               {"name": "Pine Credit Union", "connection": "Direct"},
                                               {"name": "zeta bank", "connection": "Direct"}])
    check("search ignores case", [v["name"] for v in bank["result"]["visible"]] == ["Acme Bank", OTHER, "zeta bank"])
    check("no match leaves the other entry", [v["name"] for v in none["result"]["visible"]] == [OTHER])
    info = detail["result"]["fiInfo"]
    check("detail fills the institution", info["bankName"] == "Zeta" and info["name"] == "zeta bank"
          and info["serverURL"] == "https://ofx.zeta.test/" and info["websiteLoginURL"] == "https://zeta.test/"
          and info["usesWebCredentials"] is True and info["fid"] == "77" and info["org"] is None)
    check("OFX 2.0 only warns", detail["result"]["warning"] == "Unsupported Bank")
    check("direct download signs on", detail["result"]["next"] == "QVTNewAccountOFXSetupViewController")
    check("the list decides, not the detail", web_only["result"]["next"] == "QVTNewAccountWebImportViewController"
          and web_only["result"]["warning"] is None)
    check("no guid, no detail", no_guid["result"]["next"] is None and no_guid["result"]["fiInfo"]["bankName"] is None)
    check("the list's own other entry", other["result"]["next"] == "QVTNewAccountOtherFISetupViewController")
    check("a directory entry named so is no other entry", named_other["result"]["next"] is None)
    check("a guid that names no detail file fetches none",
          climbing["result"]["next"] is None and climbing["result"]["fiInfo"]["serverURL"] is None)
    check("profile sets the client-id flag and asks for accounts",
          profile_answer["result"]["next"] == 6 and profile_answer["result"]["clientIDRequired"] is True
          and profile_answer["result"]["alert"] is None)
    check("accounts in the server's order", listed["result"]["accounts"] == [
        {"status": "Active", "number": "1", "routingNumber": "121", "accountTypeName": "SAVINGS"},
        {"status": None, "number": "2", "routingNumber": "121", "accountTypeName": "Checking"}]
          and listed["result"]["pane"] == "QVTNewAccountOFXAccountPickerViewController")
    check("refused sign-on", refused["result"]["alert"]["title"] == "Signon Error"
          and "could not signon to Acme Bank." in refused["result"]["alert"]["text"]
          and refused["result"]["next"] is None)
    check("a PIN change without status is no success", missing["result"]["alert"]["title"] == "Error Occurred"
          and missing["result"]["alert"]["text"].endswith("Cryptic error code 2000."))
    check("a web page shows the raw answer", page["result"]["alert"]["title"] == "Unknown Error"
          and page["result"]["alert"]["text"].endswith('Server said, "<html><head></head><body>busy</body></html>"'))
    check("a failed profile goes on", failed["result"]["next"] == 6 and failed["result"]["alert"] is None)
    check("a demanded PIN opens the sheet", pin["result"]["next"] == 7
          and pin["result"]["pane"] == "QVTNewAccountChangeOFXPasswordWindowController")
    return check.report("new-account OFX ops")


if __name__ == "__main__":
    sys.exit(main())
