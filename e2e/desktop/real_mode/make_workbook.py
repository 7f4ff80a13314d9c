"""Writes a question workbook with openpyxl, as a teacher's spreadsheet program would.

Run by the file road harness with an interpreter that has openpyxl (Debian's python3-openpyxl):
    python3 make_workbook.py OUT.xlsx
"""

import sys

HEADERS = ["Sr No", "Chapter", "Question Type", "Marks", "Question", "Option A", "Option B",
           "Option C", "Option D", "Answer", "Model Answer", "Criteria", "Total marks"]
# Each row can become a draft of the demo school's class XI syllabus. U1-05 is an older copy of
# a bank question (other options), so the import asks what to do with it.
ROWS = [
    ("U1-01", "xi-c1-basics-of-it", "single choice", 1, "Which device is an output device?",
     "Keyboard", "Mouse", "Monitor", "Scanner", "Monitor", None, None),
    ("U1-02", "xi-c2-introduction-to-dbms", "true or false", 1, "A primary key may hold NULL values.",
     None, None, None, None, "False", None, None),
    ("U1-03", "xi-c3-impressive-web-designing", "fill in the blank", 1, "<ul> टॅग ____ यादी तयार करतो.",
     None, None, None, None, "क्रम नसलेली|unordered", None, None),
    ("U1-04", "xi-c4-cyber-law", "answer in brief", 2, "सायबर गुन्ह्यांचे दोन प्रकार लिहा.",
     None, None, None, None, None, "फिशिंग आणि ओळख चोरी.", "पहिला प्रकार|1;दुसरा प्रकार|1"),
    ("U1-05", "xi-c1-basics-of-it", "single choice", 1,
     "Which of the following is an open source operating system?",
     "Windows 10", "Ubuntu", "macOS", "iOS", "b", None, None),
]


def main(path):
    # Here, so the harness can read ROWS with an interpreter that has no openpyxl.
    from openpyxl import Workbook
    from openpyxl.styles import Font

    book = Workbook()
    sheet = book.active
    sheet.title = "Questions"
    sheet.append(HEADERS)
    for cell in sheet[1]:
        cell.font = Font(bold=True)
    for row in ROWS:
        sheet.append(row)
    # A formula the teacher keeps beside the questions; openpyxl stores it without a cached value.
    sheet["M2"] = f"=SUM(D2:D{len(ROWS) + 1})"
    book.create_sheet("Notes").append(["Written for the file road test."])
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
