"""Writes a class register as a school office keeps one, with openpyxl, and the CSV a spreadsheet
saves from it. Needs Debian's python3-openpyxl:
    python3 make_roster_workbook.py OUT.xlsx OUT.csv

The workbook: a hidden first sheet of lookups (the class names a drop-down reads), then the
register: a title merged across the columns, the headings below it, and 500 students whose
birth dates are date cells shown as d-mmm-yy; last, a short sheet of students who left. The CSV holds what the register's cells show, as
a spreadsheet's "Save as CSV" writes them: the title line, the headings and dates like 1-Oct-09.
"""

import csv
import sys
from datetime import date, timedelta

FIRST = ["अनुष्का", "Aarav", "सई", "Ishaan", "मृणाल", "Tanvi", "ओंकार", "Vedant", "प्रथमेश", "Neha"]
LAST = ["पवार", "Joshi", "देशमुख", "Kale", "शिंदे", "Bhosale", "जाधव", "Gokhale", "मोरे", "Chavan"]
TITLE = "Sahyadri Junior College, Pune: Class XI-E register 2026-27"
HEADINGS = ["Roll No.", "Student name", "Date of birth"]
LOOKUPS = ["XI-A", "XI-B", "XI-C", "XI-D", "XI-E"]
COUNT = 500
LEFT = [(7, "Riya Pawar", date(2009, 11, 3)), (18, "Om Kale", date(2010, 2, 14)),
        (42, "सई मोरे", date(2010, 6, 30))]


def students():
    # Born between 1 October 2009 and the end of 2010, the age of a class XI.
    for roll in range(1, COUNT + 1):
        name = f"{FIRST[roll % 10]} {LAST[(roll // 10) % 10]} {roll}"
        yield roll, name, date(2009, 10, 1) + timedelta(days=(roll * 7) % 456)


def shown(day):
    # How a d-mmm-yy cell shows its date: no leading zero on the day, two-digit year.
    return f"{day.day}-{day.strftime('%b')}-{day.strftime('%y')}"


def main(xlsx_path, csv_path):
    # Here, so the file can be read by an interpreter that has no openpyxl.
    from openpyxl import Workbook
    from openpyxl.styles import Alignment, Font

    book = Workbook()
    lookups = book.active
    lookups.title = "Lookups"
    for name in LOOKUPS:
        lookups.append([name])
    lookups.sheet_state = "hidden"

    register = book.create_sheet("XI-E register")
    register.append([TITLE])
    register.merge_cells("A1:C1")
    register["A1"].font = Font(bold=True, size=14)
    register["A1"].alignment = Alignment(horizontal="center")
    register.append(HEADINGS)
    for roll, name, born in students():
        register.append([roll, name, born])
        register.cell(row=register.max_row, column=3).number_format = "d-mmm-yy"
    left = book.create_sheet("Left in June")
    left.append(HEADINGS)
    for roll, name, born in LEFT:
        left.append([roll, name, born])
        left.cell(row=left.max_row, column=3).number_format = "d-mmm-yy"
    book.active = 1
    book.save(xlsx_path)

    with open(csv_path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\r\n")
        writer.writerow([TITLE, "", ""])
        writer.writerow(HEADINGS)
        for roll, name, born in students():
            writer.writerow([roll, name, shown(born)])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
