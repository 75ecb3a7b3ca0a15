#!/usr/bin/env python3
"""The editor's completion lists through the probe, on a real document.
Run as: editor_ops_test.py <probe>."""
import sys
import tempfile

from probe_client import Checks, run


def main():
    probe = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        doc = folder + "/Books.mirvodoc"
        setup = [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.addAccount", "path": doc, "name": "Foodbank Fund", "type": 0, "currency": "USD"},
        ]
        setup += [{"op": "doc.addCategory", "path": doc, "fullName": name, "debit": True}
                  for name in ["Food:Dining", "Food:Groceries", "Café", "Gifts"]]
        setup += [{"op": "doc.addTemplate", "path": doc, "title": title}
                  for title in ["Groceries", "GROWERS MARKET", "Amazon", "", "Groceries"]]
        answers = run(probe, setup)
        check("setup", all(a.get("ok") for a in answers))

        def complete(field, word=None):
            request = {"op": "editor.complete", "path": doc, "field": field}
            if word is not None:
                request["word"] = word
            return request

        cases = [
            (complete("payee", "gro"), ["GROWERS MARKET", "Groceries", "Groceries"]),
            (complete("payee", ""), ["Amazon", "GROWERS MARKET", "Groceries", "Groceries"]),
            (complete("payee"), ["Amazon", "GROWERS MARKET", "Groceries", "Groceries"]),
            (complete("payee", "ＧＲＯＷ"), ["GROWERS MARKET"]),
            (complete("category", "Food:"), ["Food:", "Food:Dining", "Food:Groceries"]),
            (complete("category", "fo"), ["Food", "Food:Dining", "Food:Groceries", "Foodbank Fund"]),
            (complete("category", "cafe"), ["Café"]),
            (complete("category", "Gifts:"), []),
            (complete("security", ""), []),
        ]
        answers = run(probe, [request for request, _ in cases])
        for (request, expected), answer in zip(cases, answers):
            check(f"{request['field']} {request.get('word')!r}", answer.get("ok") and answer["result"] == expected)

        everything = run(probe, [complete("category", "")])[0]
        check("every category, then the source accounts",
              everything.get("ok") and everything["result"][-2:] == ["Checking", "Foodbank Fund"]
              and set(everything["result"]) == {"Café", "Food", "Food:Dining", "Food:Groceries", "Gifts",
                                                "Checking", "Foodbank Fund"})

        unknown, missing_field, bad_word, no_document = run(probe, [
            complete("memo", "x"),
            {"op": "editor.complete", "path": doc, "word": "x"},
            {"op": "editor.complete", "path": doc, "field": "payee", "word": 3},
            complete("payee", "x") | {"path": folder + "/Missing.mirvodoc"},
        ])
        check("unknown field is an error", not unknown.get("ok") and "memo" in unknown["error"]["message"])
        check("field is required", not missing_field.get("ok"))
        check("word must be text", not bad_word.get("ok"))
        check("missing document is an error", not no_document.get("ok"))

    return check.report("editor ops")


if __name__ == "__main__":
    sys.exit(main())
