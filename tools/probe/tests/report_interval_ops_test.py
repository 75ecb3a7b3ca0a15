#!/usr/bin/env python3
"""Report intervals through the probe: the division of a range, interval
dates counted from a start or back from a base, next dates with days that
roll over, end dates for display, labels and unit names. Next dates are
checked on every day of 2011 to 2013 against Python's own date arithmetic.
Run as: report_interval_ops_test.py <probe>."""
import datetime
import sys

from probe_client import Checks, ask


def interval(fn, **fields):
    request = {"op": "report.interval", "fn": fn}
    request.update(fields)
    return request


def at(day, zone="+00:00", time="00:00:00"):
    return f"{day}T{time}{zone}"


def rolled(year, month, day):
    """The date the fields name, with a day past the month's end rolling on."""
    year += (month - 1) // 12
    month = (month - 1) % 12 + 1
    return datetime.date(year, month, 1) + datetime.timedelta(days=day - 1)


def next_date(day, kind):
    if kind == 5:
        return day + datetime.timedelta(days=1)
    if kind == 0:
        return day + datetime.timedelta(days=7)
    if kind == 2:
        return rolled(day.year, day.month + 1, day.day)
    if kind == 3:
        return rolled(day.year, day.month + 3, day.day)
    if kind == 4:
        return rolled(day.year + 1, day.month, day.day)
    return day


def main(probe):
    check = Checks()
    divisions = [
        ("a year of months", "2012-01-01", "2013-01-01", 2, 12),
        ("a month start before the end adds one", "2012-01-15", "2012-03-20", 2, 3),
        ("nine days", "2012-05-01", "2012-05-10", 5, 9),
        ("four weeks and a day", "2012-05-01", "2012-05-30", 0, 5),
        ("thirty months of quarters", "2010-01-01", "2012-07-01", 3, 10),
        ("sixty-one months of years", "2010-01-01", "2015-02-02", 4, 6),
        ("equal dates", "2012-05-16", "2012-05-16", 5, 0),
        ("reversed range", "2013-01-01", "2012-01-01", 5, 0),
    ]
    answers = ask(probe, [interval("divide", start=s, end=e) for _, s, e, _, _ in divisions])
    for (name, _, _, kind, count), answer in zip(divisions, answers):
        check(f"divide: {name}", answer == {"ok": True, "result": {"type": kind, "count": count}})

    singles = [
        ("index: month down", interval("index", index=2, type=2, round=1, start="2012-05-16T10:30:00Z"),
         {"date": at("2012-07-01")}),
        ("index: up from a boundary counts one on", interval("index", index=0, type=2, round=0, start="2012-05-01"),
         {"date": at("2012-06-01")}),
        ("index: week from Monday", interval("index", index=0, type=0, round=1, start="2012-05-16", firstWeekday=2),
         {"date": at("2012-05-14")}),
        ("index: New York", interval("index", index=1, type=4, round=1, start="2012-05-16",
                                     timeZone="America/New_York"),
         {"date": at("2013-01-01", "-05:00")}),
        ("back: months to the first", interval("back", index=0, count=3, type=2, round=1, date="2012-05-16"),
         {"date": at("2012-02-01")}),
        ("back: quarters into last year", interval("back", index=0, count=2, type=3, round=1, date="2012-05-16"),
         {"date": at("2011-11-01")}),
        ("back: weeks", interval("back", index=1, count=3, type=0, round=0, date="2012-05-16T12:00:00Z"),
         {"date": at("2012-05-02")}),
        ("displayEnd", interval("displayEnd", date="2012-06-01"), {"date": at("2012-05-31", time="23:59:59")}),
        ("displayEnd in its zone", interval("displayEnd", date="2012-06-01", timeZone="Europe/Berlin"),
         {"date": at("2012-05-31", "+02:00", "23:59:59")}),
        ("label: week", interval("label", date="2012-05-08", type=0, locale="en_US"), {"text": "5/7/12"}),
        ("label: quarter", interval("label", date="2012-05-08", type=3, locale="en_US"), {"text": "Q2 2012"}),
        ("label: month", interval("label", date="2012-05-08", type=2, locale="en_US"), {"text": "May"}),
        ("label: year", interval("label", date="2012-05-08", type=4, locale="en_US"), {"text": "2012"}),
        ("label: German day", interval("label", date="2012-05-08", type=5, locale="de_DE"), {"text": "07.05.12"}),
        ("unitName: plural", interval("unitName", type=2, count=2, capitalize=False), {"text": "months"}),
        ("unitName: capitalised", interval("unitName", type=3, count=1, capitalize=True), {"text": "Quarter"}),
        ("unitName: no months", interval("unitName", type=2, count=0), {"text": "unknown"}),
        ("unitName: two weeks", interval("unitName", type=1, count=1), {"text": "unknown"}),
    ]
    singles += [(f"calendarUnit {kind}", interval("calendarUnit", type=kind), {"unit": unit})
                for kind, unit in [(0, 256), (1, 0), (2, 8), (3, 2048), (4, 4), (5, 16), (9, 0)]]
    answers = ask(probe, [request for _, request, _ in singles])
    for (name, _, expected), answer in zip(singles, answers):
        check(name, answer == {"ok": True, "result": expected})

    days = [datetime.date(2011, 1, 1) + datetime.timedelta(days=n) for n in range(3 * 365 + 1)]
    kinds = [0, 2, 3, 4, 5, 7]
    requests = [interval("next", date=day.isoformat(), type=kind) for day in days for kind in kinds]
    answers = ask(probe, requests)
    wrong = [(r["date"], r["type"], a) for r, a in zip(requests, answers)
             if a != {"ok": True, "result": {"date": at(next_date(datetime.date.fromisoformat(r["date"]),
                                                                   r["type"]).isoformat())}}]
    check(f"next dates roll over like Python's ({len(wrong)} wrong, first {wrong[:1]})", not wrong)

    errors = [
        ("unknown fn", interval("rewind", type=2, date="2012-05-01")),
        ("no end", interval("divide", start="2012-05-01")),
        ("not a date", interval("next", type=2, date="May 1st")),
        ("no type", interval("label", date="2012-05-01")),
        ("unknown zone", interval("displayEnd", date="2012-05-01", timeZone="Mars/Olympus")),
    ]
    for (name, _), answer in zip(errors, ask(probe, [request for _, request in errors])):
        check(f"error: {name}", answer.get("ok") is False and answer["error"]["domain"] == "MirvoProbe")

    return check.report("report.interval")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
