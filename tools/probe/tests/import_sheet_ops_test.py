#!/usr/bin/env python3
"""The CSV column set-up and the date-format chooser through the probe. Run as:
import_sheet_ops_test.py <probe>."""
import sys

from probe_client import Checks, ask

ALL = [True] * 9
AMOUNT_TAKEN = [True, True, True, True, True, False, False, False, True]


def main():
    probe = sys.argv[1]
    check = Checks()

    columns = [
        # rows, choose, finish, columns, codes, enabled of column 0, refused
        ([["a", "b"]], [[0, 5]], "ok", 2, [5, 0], AMOUNT_TAKEN, []),
        ([["a"], ["b", "c", "d"], []], [], "ok", 3, [0, 0, 0], ALL, []),
        ([["a", "b", "c"]], [[0, 1], [1, 1], [1, 6], [2, 5], [2, 7]], "ok", 3, [1, 6, 5],
         [True, False, True, True, True, False, False, False, True], [1, 4]),
        ([["a", "b"]], [[0, 5], [1, 6], [1, 7], [0, 0], [1, 7]], "ok", 2, [0, 7], [True] * 7 + [False, True], [1, 2]),
        ([["a", "b"]], [[0, 2]], "cancel", 2, None, [True, True, False] + [True] * 6, []),
        ([], [], "ok", 0, [], None, []),
    ]
    requests = [{"op": "import.csvColumns", "rows": rows, "choose": choose, "finish": finish}
                for rows, choose, finish, *_ in columns]
    for case, answer in zip(columns, ask(probe, requests)):
        rows, choose, finish, count, codes, enabled0, refused = case
        name = f"csvColumns {rows} {choose} {finish}"
        result = answer.get("result") or {}
        check(f"{name}: ok", answer.get("ok"))
        check(f"{name}: columns", result.get("columns") == count)
        check(f"{name}: codes", result.get("codes") == codes)
        check(f"{name}: refused", result.get("refused") == refused)
        check(f"{name}: one menu per column", len(result.get("enabled", [])) == count)
        if enabled0 is not None:
            check(f"{name}: enabled", all(items == enabled0 for items in result.get("enabled", [])))

    bad = [
        {"op": "import.csvColumns", "rows": [["a"]], "choose": [[1, 1]]},
        {"op": "import.csvColumns", "rows": [["a"]], "choose": [[0, 9]]},
        {"op": "import.csvColumns", "rows": "a,b"},
        {"op": "import.csvColumns", "rows": [["a"]], "finish": "maybe"},
        {"op": "import.chooseDateFormat", "custom": "yes"},
    ]
    for request, answer in zip(bad, ask(probe, bad)):
        check(f"refused {request}", not answer.get("ok") and answer["error"]["code"] == 1)

    formats = [
        # custom, item, text, finish, format
        (False, "dd/mm/yy", None, "ok", "d/M/yy"),
        (False, "dd/mm/yyyy", None, "ok", "d/M/yyyy"),
        (False, "mm/dd/yy", "dd", "ok", "M/d/yy"),
        (False, None, None, "ok", "d/M/yy"),
        (True, "mm/dd/yy", "MM.DD.YY", "ok", "M.d.yy"),
        (True, "mm/dd/yy", "YYYY-MM-DD", "ok", "yyyy-M-d"),
        (True, "mm/dd/yy", "", "ok", None),
        (True, "mm/dd/yy", None, "ok", None),
        (False, "dd/mm/yy", None, "cancel", None),
    ]
    requests = [{"op": "import.chooseDateFormat", "custom": custom, "item": item, "text": text, "finish": finish}
                for custom, item, text, finish, _ in formats]
    for case, answer in zip(formats, ask(probe, requests)):
        check(f"chooseDateFormat {case}", answer.get("ok") and answer["result"] == {"format": case[4]})

    return check.report("import sheet ops")


if __name__ == "__main__":
    sys.exit(main())
