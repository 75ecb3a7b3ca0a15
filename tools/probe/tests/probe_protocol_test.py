#!/usr/bin/env python3
"""The probe's line protocol: one answer per request, in order, and clear
errors for requests it cannot read. Run as: probe_protocol_test.py <probe>."""
import sys

from probe_client import Checks, run_lines


def run(probe, payload: bytes):
    return run_lines(probe, payload, timeout=60)


def main():
    probe = sys.argv[1]
    check = Checks()
    failures = check.failures

    cases = [
        (b"not json", 1),
        (b"[1,2]", 1),
        (b'{"no":"op"}', 1),
        (b'{"op":42}', 1),
        (b'{"op":"no.such.op"}', 2),
        (b'{"op":"decimal","fn":"add","a":7}', 1),
        (b'\xff\xfe{"op"', 1),
    ]
    answers = run(probe, b"\n".join(line for line, _ in cases) + b"\n")
    check("one answer per request", len(answers) == len(cases))
    for (line, code), answer in zip(cases, answers):
        check(f"{line!r} is refused", answer.get("ok") is False)
        error = answer.get("error", {})
        check(f"{line!r} domain", error.get("domain") == "MirvoProbe")
        check(f"{line!r} code {code}", error.get("code") == code)
        check(f"{line!r} has a message", isinstance(error.get("message"), str) and error["message"])

    # Blank lines are skipped; answers keep the order of the requests.
    ordered = b'{"op":"decimal","fn":"add","a":"1","b":"2"}\n\n   \n{"op":"decimal","fn":"add","a":"3","b":"4"}\r\n'
    answers = run(probe, ordered)
    check("blank lines skipped", len(answers) == 2)
    check("order kept", [a.get("result") for a in answers] == ["3", "7"])

    # No trailing newline on the last request still gets an answer.
    answers = run(probe, b'{"op":"decimal","fn":"add","a":"1","b":"1"}')
    check("last line without newline", len(answers) == 1 and answers[0].get("result") == "2")

    for name in failures:
        print("FAILED:", name)
    checks = 1 + 5 * len(cases) + 2 + 1
    print(f"probe protocol: {checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
