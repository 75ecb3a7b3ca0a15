#!/usr/bin/env python3
"""Receipt PDFs through the probe: PDFs written here by hand (another
producer than the one the C++ tests use), read, told apart and dropped into a
real document. Run as: receipt_ops_test.py <probe>."""
import os
from decimal import Decimal
import sys
import tempfile

from probe_client import Checks, ask


def pdf_text(text):
    """A PDF literal string."""
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(path, creator, keywords):
    """A one-page PDF whose document information holds the creator and the keywords."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        f"<< /Creator {pdf_text(creator)} /Keywords {pdf_text(keywords)} >>",
    ]
    body = b"%PDF-1.4\n"
    offsets = []
    for number, content in enumerate(objects, start=1):
        offsets.append(len(body))
        body += f"{number} 0 obj\n{content}\nendobj\n".encode("latin-1")
    xref = len(body)
    body += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        body += f"{offset:010d} 00000 n \n".encode()
    body += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R /Info 4 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(body)
    return path


def main():
    probe = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        grocer = write_pdf(os.path.join(folder, "grocer.pdf"), "NeatWorks 5",
                           "vendor=Grocer, date=2011-03-07, amount=1,234.56; category=Food:Groceries, "
                           "paymentType=VISA Business")
        chemist = write_pdf(os.path.join(folder, "Chemist.PDF"), "neatworks",
                            "vendor=Chemist;amount=5.50;paymentType=Check;category=Food:Groceries")
        letter = write_pdf(os.path.join(folder, "letter.pdf"), "Office Writer", "vendor=Letter, amount=9.00")
        notes = os.path.join(folder, "notes.txt")
        with open(notes, "w") as f:
            f.write("vendor=Notes\n")

        answers = ask(probe, [
            {"op": "receipt.read", "path": grocer},
            {"op": "receipt.read", "path": grocer, "timeZone": "America/New_York"},
            {"op": "receipt.read", "path": letter},
            {"op": "receipt.read", "path": notes},
            {"op": "receipt.valid", "paths": [grocer, notes]},
            {"op": "receipt.valid", "paths": [grocer, letter]},
            {"op": "receipt.valid", "paths": [letter, chemist]},
            {"op": "receipt.valid", "paths": []},
            {"op": "receipt.valid", "paths": "grocer.pdf"},
        ])
        check("a receipt reads into its dictionary", answers[0].get("result") == {
            "payee": "Grocer", "date": "2011-03-07T00:00:00+00:00", "amount": "-1234.56",
            "category": "Food:Groceries", "transactionTypeName": "Charge"})
        check("the day starts in the zone asked for",
              answers[1].get("result", {}).get("date") == "2011-03-07T00:00:00-05:00")
        check("another creator's PDF is no receipt", answers[2] == {"ok": True, "result": None})
        check("a text file is no receipt", answers[3] == {"ok": True, "result": None})
        check("validity: the last PDF decides",
              [a.get("result") for a in answers[4:8]] == [True, False, True, False])
        check("paths must be an array", answers[8].get("ok") is False)

        doc = os.path.join(folder, "Books.mirvodoc")
        answers = ask(probe, [
            {"op": "doc.create", "path": doc, "password": None},
            {"op": "doc.addAccount", "path": doc, "name": "Checking", "type": 0, "currency": "USD"},
            {"op": "doc.importReceipts", "path": doc, "account": "Checking", "files": [grocer, notes, letter, chemist]},
            {"op": "doc.register", "path": doc, "account": "Checking"},
            {"op": "doc.importReceipts", "path": doc, "account": "Nowhere", "files": [grocer]},
            # The drop refuses files whose last PDF is no receipt, as the window does.
            {"op": "doc.importReceipts", "path": doc, "account": "Checking", "files": [grocer, letter]},
            {"op": "doc.register", "path": doc, "account": "Checking"},
        ])
        made = answers[2].get("result") or []
        check("two receipts made", [(m.get("amount") and Decimal(m["amount"]), m.get("type"), m.get("attachment"))
                                    for m in made] == [(Decimal("-1234.56"), "Charge", "grocer.pdf"),
                                                       (Decimal("-5.5"), "Check", "Chemist.PDF")])
        rows = answers[3].get("result")
        rows = rows.get("rows", rows) if isinstance(rows, dict) else rows
        saved_ids = [row.get("uniqueID") for row in rows or []]
        check("saved, and in the register", len(made) == 2 and all(m.get("uniqueID") in saved_ids for m in made))
        stored = os.listdir(os.path.join(doc, "TransactionAttachments"))
        check("the PDFs copied in under new names", sorted(os.path.splitext(n)[1] for n in stored) == [".PDF", ".pdf"]
              and not {"grocer.pdf", "Chemist.PDF"} & set(stored))
        check("an unknown account is refused", answers[4].get("ok") is False)
        later = answers[6].get("result")
        later = later.get("rows", later) if isinstance(later, dict) else later
        check("a drop whose last PDF is no receipt makes nothing",
              answers[5].get("result") == [] and len(later or []) == len(rows or []))
    return check.report("receipt ops")


if __name__ == "__main__":
    sys.exit(main())
