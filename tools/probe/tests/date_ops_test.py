#!/usr/bin/env python3
"""How the probe reads the instants of its requests: a text that is a date
and nothing more is that day's midnight, a date and time keeps its time
(with "T" or a blank between them), and a date with anything else after it
is no date. Read through date.parse's "minimumDate" and doc.total's "from".
Run as: date_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, ask


def main():
    probe = sys.argv[1]
    check = Checks()

    # "10" is 10 March 2026, midnight in the request's zone; the minimum
    # refuses it when the minimum lies later that day.
    minimums = [
        # name, minimumDate, timeZone, the answer ("refused": the minimum's error; "malformed": the probe's)
        ("a date alone is midnight", "2026-03-10", "UTC", "2026-03-10T00:00:00+00:00"),
        ("a time keeps its time", "2026-03-10T12:00:00", "UTC", "refused"),
        ("a blank for the T", "2026-03-10 12:00:00", "UTC", "refused"),
        ("milliseconds and an offset", "2026-03-10T00:00:00.001Z", "UTC", "refused"),
        ("a second before midnight", "2026-03-09T23:59:59", "UTC", "2026-03-10T00:00:00+00:00"),
        ("wall-clock time in the zone", "2026-03-10T00:30:00", "Europe/Berlin", "refused"),
        ("an offset of its own", "2026-03-09T22:30:00Z", "Europe/Berlin", "2026-03-10T00:00:00+01:00"),
        ("a date with text after it", "2026-03-10x", "UTC", "malformed"),
        ("no date at all", "March", "UTC", "malformed"),
    ]
    answers = ask(probe, [{"op": "date.parse", "text": "10", "locale": "en_US", "today": "2026-03-15",
                           "timeZone": zone, "minimumDate": minimum} for _, minimum, zone, _ in minimums])
    for (name, minimum, _, expected), answer in zip(minimums, answers):
        if expected == "malformed":
            got = not answer["ok"] and answer["error"]["domain"] == "MirvoProbe"
        elif expected == "refused":
            got = not answer["ok"] and answer["error"]["domain"] != "MirvoProbe"
        else:
            got = answer.get("ok") and answer["result"] == expected
        check(f"minimumDate {minimum!r}: {name} ({answer})", got)

    with tempfile.TemporaryDirectory() as folder:
        doc = f"{folder}/Books.mirvodoc"

        def add(date, amount):
            return {"op": "doc.addTransaction", "path": doc, "date": date,
                    "lines": [{"account": "Checking", "amount": amount}]}

        setup = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            add("2024-03-09T06:00:00Z", "-1"),
            add("2024-03-10T14:30:00Z", "-10"),
            add("2024-03-10T23:00:00Z", "-100"),
        ])
        check(f"setup {setup}", all(a.get("ok") for a in setup))

        # Midnight of 10 March lies between 06:00 on the 9th and 14:30 on the
        # 10th in UTC whatever the document's zone.
        totals = [
            # name, from, the total of what lies from there to the end of March
            ("a date alone starts at midnight", "2024-03-10", "-110"),
            ("a time starts at that time", "2024-03-10T18:00:00Z", "-100"),
            ("a blank for the T", "2024-03-10 18:00:00Z", "-100"),
            ("just before the first of the day", "2024-03-10T14:29:59Z", "-110"),
        ]
        answers = ask(probe, [{"op": "doc.total", "path": doc, "account": "Checking", "currency": "USD",
                               "from": start, "to": "2024-03-31"} for _, start, _ in totals])
        for (name, start, expected), answer in zip(totals, answers):
            check(f"doc.total from {start!r}: {name} ({answer})",
                  answer.get("ok") and answer["result"]["total"] == expected)
        garbage = ask(probe, [{"op": "doc.total", "path": doc, "account": "Checking", "from": "2024-03-10 noon",
                               "to": "2024-03-31"}])[0]
        check(f"a date with text after it is refused ({garbage})",
              not garbage["ok"] and garbage["error"]["domain"] == "MirvoProbe")

    return check.report("date ops")


if __name__ == "__main__":
    sys.exit(main())
