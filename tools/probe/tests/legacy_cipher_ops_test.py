#!/usr/bin/env python3
"""legacyCipher: the object cipher of older documents' passwords. The
enciphered archive is checked against the raw cipher (the blowfish op) and a
classic archive written out here by hand; decrypt must give every value back.
Run as: legacy_cipher_ops_test.py <probe>."""
import base64
import sys

from probe_client import Checks, ask

KEY = "SomeLettersAb"


def classic_string_archive(text: bytes) -> bytes:
    """A classic archive of one string, as older documents held it."""
    return (b"\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@"
            b"\x84\x84\x84\x08NSString\x01\x84\x84\x08NSObject\x00\x85"
            b"\x84\x01+" + bytes([len(text)]) + text + b"\x86")


def main():
    probe = sys.argv[1]
    check = Checks()

    # The stored bytes are the archive, whole blocks enciphered, the rest clear.
    clear = classic_string_archive(b"old-secret")
    stored, raw = ask(probe, [
        {"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": "old-secret"},
        {"op": "blowfish", "fn": "encipher", "key": KEY, "data": base64.b64encode(clear).decode()},
    ])
    check("encrypt answers", stored.get("ok") is True)
    check("encrypt is the raw cipher over the classic archive", stored.get("result") == raw.get("result"))
    data = base64.b64decode(stored.get("result") or "")
    whole = len(clear) // 8 * 8
    check("as long as the archive", len(data) == len(clear))
    check("trailing bytes stay clear", data[whole:] == clear[whole:])
    check("whole blocks are enciphered", all(data[i:i + 8] != clear[i:i + 8] for i in range(0, whole, 8)))

    # Every kind of value comes back equal.
    values = ["", "pässwörd", 0, -111, 1000, -2000000000, 2.5, {"$data": "AAEC/w=="},
              ["a", 3, ["nested", {"$data": ""}]]]
    encrypted = ask(probe, [{"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": v} for v in values])
    decrypted = ask(probe, [{"op": "legacyCipher", "fn": "decrypt", "key": KEY, "data": a.get("result")}
                            for a in encrypted])
    for value, answer in zip(values, decrypted):
        check(f"{value!r} comes back", answer.get("ok") is True and answer.get("result") == value)

    # Nothing to encipher or decipher: null, without error.
    nothing = ask(probe, [
        {"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": None},
        {"op": "legacyCipher", "fn": "encrypt", "key": "", "value": "pw"},
        {"op": "legacyCipher", "fn": "decrypt", "key": KEY, "data": ""},
        {"op": "legacyCipher", "fn": "decrypt", "key": "", "data": stored.get("result")},
    ])
    for i, answer in enumerate(nothing):
        check(f"nothing to do {i} answers null", answer.get("ok") is True and answer.get("result") is None)

    # Errors: what no classic archive holds, a wrong key, malformed requests.
    refused = [
        ({"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": {"k": 1}}, "MirvoClassicArchiveErrorDomain"),
        ({"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": {"$decimal": "1.5"}},
         "MirvoClassicArchiveErrorDomain"),
        ({"op": "legacyCipher", "fn": "encrypt", "key": KEY, "value": ["a", None]}, "MirvoClassicArchiveErrorDomain"),
        ({"op": "legacyCipher", "fn": "decrypt", "key": "OtherLettersX", "data": stored.get("result")},
         "MirvoClassicArchiveErrorDomain"),
        ({"op": "legacyCipher", "fn": "decrypt", "key": KEY, "data": "bm90IGFuIGFyY2hpdmU="},
         "MirvoClassicArchiveErrorDomain"),
        ({"op": "legacyCipher", "fn": "scramble", "key": KEY, "value": "pw"}, "MirvoProbe"),
        ({"op": "legacyCipher", "fn": "encrypt", "value": "pw"}, "MirvoProbe"),
        ({"op": "legacyCipher", "fn": "encrypt", "key": KEY}, "MirvoProbe"),
        ({"op": "legacyCipher", "fn": "decrypt", "key": KEY, "data": "%%%"}, "MirvoProbe"),
    ]
    answers = ask(probe, [request for request, _ in refused])
    for (request, domain), answer in zip(refused, answers):
        check(f"{request} is refused in {domain}",
              answer.get("ok") is False and answer.get("error", {}).get("domain") == domain)

    return check.report("legacyCipher")


if __name__ == "__main__":
    sys.exit(main())
