"""Every document an earlier build wrote opens with this one, nothing lost.

testdata/store-versions holds one folder per model version: a document, its
password-protected twin and expected.json, what that build's doc.dump said of
it. Each is opened here on a copy: upgraded when it is older, its dump equal
to what its own build saw, its original kept in the package; the twin opens
with its password only, and a wrong one leaves every byte as it was. A
protected twin of a build before encryption is encrypted by its first open;
the encrypted twin (encrypted.mirvo) opens with the password, upgraded and
whole, and says nothing without it. The
current model must have a folder of its own, so that each change of the
stored model commits the fixture of the new one."""
import hashlib
import json
import os
import shutil
import sys
import tempfile

from probe_client import Checks, ask

PASSWORD = "fixture"


def digests(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = hashlib.sha256(f.read()).hexdigest()
    return out


def store_is_encrypted(package):
    with open(os.path.join(package, "accountsData.mirvo"), "rb") as f:
        return f.read(16) != b"SQLite format 3\x00"


def main(probe, versions):
    os.environ["TZ"] = "UTC"  # the fixtures' days are UTC days
    check = Checks()
    current = ask(probe, [{"op": "doc.modelVersion"}])[0]["result"]["versionIdentifier"]
    folders = sorted(n for n in os.listdir(versions) if os.path.isdir(os.path.join(versions, n)))
    check(f"the current model {current} has a fixture folder (tools/store-fixtures/write-fixture.sh)",
          current in folders)

    for version in folders:
        source = os.path.join(versions, version)
        with open(os.path.join(source, "expected.json"), encoding="utf-8") as f:
            expected = json.load(f)
        twins = [p for p in ("document.mirvo", "protected.mirvo", "encrypted.mirvo") if os.path.isdir(os.path.join(source, p))]
        check(f"{version}: the fixture has its encrypted twin (tools/store-fixtures: mirvo-store-fixture --encrypt)",
              "encrypted.mirvo" in twins)
        before = {p: digests(os.path.join(source, p)) for p in twins}
        upgraded_from = None if version == current else version
        with tempfile.TemporaryDirectory() as work:
            document = shutil.copytree(os.path.join(source, "document.mirvo"), os.path.join(work, "document.mirvo"))
            protected = shutil.copytree(os.path.join(source, "protected.mirvo"), os.path.join(work, "protected.mirvo"))

            refused = digests(protected)
            wrong = ask(probe, [{"op": "doc.open", "path": protected, "password": "not it"},
                                {"op": "doc.dump", "path": protected, "password": None}])
            check(f"{version}: a wrong password is refused", all(not a.get("ok") for a in wrong))
            check(f"{version}: a refused open upgrades nothing", digests(protected) == refused)

            answers = ask(probe, [{"op": "doc.open", "path": document, "password": None},
                                  {"op": "doc.dump", "path": document, "password": None},
                                  {"op": "doc.open", "path": document, "password": None},
                                  {"op": "doc.open", "path": protected, "password": PASSWORD},
                                  {"op": "doc.dump", "path": protected, "password": PASSWORD}])
            opened, dumped, reopened, opened_protected, dumped_protected = answers
            for name, answer in zip(("open", "dump", "reopen", "open protected", "dump protected"), answers):
                check(f"{version}: {name} succeeds: {answer.get('error')}", answer.get("ok"))
            if not all(a.get("ok") for a in answers):
                continue
            check(f"{version}: the first open tells what it upgraded from",
                  opened["result"].get("upgradedFrom") == upgraded_from)
            check(f"{version}: the next open needs no upgrade", reopened["result"].get("upgradedFrom") is None)
            check(f"{version}: the protected twin upgrades with its password",
                  opened_protected["result"].get("upgradedFrom") == upgraded_from)
            for key in sorted(set(expected) | set(dumped["result"])):
                if key in expected:
                    check(f"{version}: {key} is as its build wrote it", dumped["result"].get(key) == expected[key])
                else:
                    # A kind of record that build did not keep: there is none of it.
                    check(f"{version}: {key}, unknown to its build, is empty", dumped["result"].get(key) in ([], {}))
            check(f"{version}: the protected twin holds the same", dumped_protected["result"] == dumped["result"])
            check(f"{version}: the protected twin is encrypted once opened with its password",
                  store_is_encrypted(protected))
            if "encrypted.mirvo" in twins:
                encrypted = shutil.copytree(os.path.join(source, "encrypted.mirvo"), os.path.join(work, "encrypted.mirvo"))
                check(f"{version}: the encrypted twin's store is encrypted", store_is_encrypted(encrypted))
                untouched = digests(encrypted)
                refused = ask(probe, [{"op": "doc.open", "path": encrypted, "password": "not it"},
                                      {"op": "doc.dump", "path": encrypted, "password": None}])
                check(f"{version}: the encrypted twin refuses a wrong or missing password",
                      all(not a.get("ok") for a in refused))
                check(f"{version}: a refused open of the encrypted twin changes no byte", digests(encrypted) == untouched)
                opened_encrypted, dumped_encrypted = ask(probe, [
                    {"op": "doc.open", "path": encrypted, "password": PASSWORD},
                    {"op": "doc.dump", "path": encrypted, "password": PASSWORD}])
                check(f"{version}: the encrypted twin opens with its password: {opened_encrypted.get('error')}",
                      opened_encrypted.get("ok") and dumped_encrypted.get("ok"))
                if opened_encrypted.get("ok") and dumped_encrypted.get("ok"):
                    check(f"{version}: the encrypted twin upgrades with its password",
                          opened_encrypted["result"].get("upgradedFrom") == upgraded_from)
                    check(f"{version}: the encrypted twin holds the same", dumped_encrypted["result"] == dumped["result"])
                    check(f"{version}: the encrypted twin stays encrypted", store_is_encrypted(encrypted))
            backups = [n for n in os.listdir(document) if n.endswith(".backup")]
            if upgraded_from:
                check(f"{version}: the original is kept", backups == [f"accountsData.mirvo.{version}.backup"])
                check(f"{version}: the kept original is the fixture's store",
                      digests(document)[backups[0]] == before["document.mirvo"]["accountsData.mirvo"]
                      if backups else False)
            else:
                check(f"{version}: a current store keeps no backup", backups == [])
            check(f"{version}: no working copy is left", not any(n.endswith(".upgrading") for n in os.listdir(document)))
        check(f"{version}: the committed fixture is untouched",
              {p: digests(os.path.join(source, p)) for p in before} == before)
    return check.report("store versions")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
