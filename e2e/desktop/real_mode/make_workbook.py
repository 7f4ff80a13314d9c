"""Writes a question workbook with openpyxl, as a teacher's spreadsheet program would.

Run by the file road harness with an interpreter that has openpyxl (Debian's python3-openpyxl):
    python3 make_workbook.py OUT.xlsx
"""

import sys

from openpyxl import Workbook
from openpyxl.styles import Font


def main(path):
    book = Workbook()
    sheet = book.active
    sheet.title = "Questions"
    sheet.append(["chapter", "kind", "stem", "marks", "answer"])
    for cell in sheet[1]:
        cell.font = Font(bold=True)
    rows = [
        ("xi-c1-it-basics", "single_choice", "Which device is an output device?", 1, "Monitor"),
        ("xi-c2-dbms", "true_false", "A primary key may hold NULL values.", 1, "False"),
        ("xii-c1-advanced-web", "fill_blank", "<ul> म्हणजे क्रम नसलेली यादी.", 2, "unordered"),
        ("xii-c4-emerging", "short_answer", "ब्लॉकचेनची दोन वैशिष्ट्ये लिहा.", 2, ""),
    ]
    for row in rows:
        sheet.append(row)
    sheet["G1"] = "total"
    sheet["G2"] = "=SUM(D2:D5)"
    book.create_sheet("Notes").append(["Written for the file road test."])
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
