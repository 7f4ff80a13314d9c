import { fireEvent, render, screen, within } from "@testing-library/react";
import type { Classroom } from "../../core/service";
import { testWorkbook, type TestCell } from "../../shared/testing/xlsx";
import { ImportCard } from "./ImportCard";
import type { RosterImportDeps } from "./useRosterImport";

const ROOM: Classroom = {
  id: "cls_11a",
  academicYearId: "ay_2026",
  name: "XI-A",
  standard: 11,
  medium: "en",
  teacherMembershipIds: [],
};

const unused = () => Promise.reject(new Error("nothing is sent here"));
const deps: RosterImportDeps = {
  workspace: { stageRoster: unused, checkRoster: unused, commitRoster: unused, slips: unused },
};

function renderCard() {
  render(
    <ImportCard
      deps={deps}
      schoolId="sch_demo"
      classrooms={[ROOM]}
      initialClassroomId={null}
      print={vi.fn()}
      onCommitted={vi.fn()}
    />,
  );
}

// A register as offices keep one: a title merged across the columns above the headings, and
// birth dates as date cells (1 October 2009, 15 March 2010).
const REGISTER: TestCell[][] = [
  ["Class XI-A register 2026-27", null, null],
  [],
  ["Roll No", "Student name", "Date of birth"],
  [1, "Om Kale", { date: 40087 }],
  [2, "सई मोरे", { date: 40252 }],
];

const choose = (bytes: Uint8Array) =>
  fireEvent.change(screen.getByTestId("import-file"), {
    target: { files: [new File([bytes.slice()], "register.xlsx")] },
  });

describe("a roster workbook", () => {
  it("reads the shown register, never the hidden lookup sheet before it", async () => {
    renderCard();
    choose(
      testWorkbook([
        {
          name: "Lookups",
          state: "hidden",
          rows: [["XI-A"], ["XI-B"], ["XI-C"], ["XII-A"], ["XII-B"]],
        },
        { name: "Register", rows: REGISTER },
      ]),
    );
    expect(await screen.findByTestId("import-file-read")).toHaveTextContent(
      'Rows from the sheet Register of register.xlsx are in the box. Check them, then select "Check rows".',
    );
    expect(screen.getByTestId("import-rows")).toHaveValue(
      "Class XI-A register 2026-27\t\t\n\t\t\nRoll No\tStudent name\tDate of birth\n1\tOm Kale\t2009-10-01\n2\tसई मोरे\t2010-03-15",
    );
    // The title and the headings are named, not sent as two invalid rows.
    expect(screen.getByTestId("import-read")).toHaveTextContent(
      "2 rows will be checked. The headings on line 3 and the title line above them were skipped. 1 empty row was skipped.",
    );
    // One shown sheet: nothing to choose.
    expect(screen.queryByTestId("import-sheets")).toBeNull();
  });

  it("names each shown sheet with its rows and reads the one the office chooses", async () => {
    renderCard();
    choose(
      testWorkbook([
        { name: "Register", rows: REGISTER },
        { name: "Key", state: "veryHidden", rows: [["secret"]] },
        { name: "Blank", rows: [] },
        {
          name: "Left in June",
          rows: [
            ["Roll", "Name"],
            [9, "Riya Pawar"],
          ],
        },
      ]),
    );
    const sheets = await screen.findByRole("group", {
      name: "Sheet to read (hidden sheets are left out)",
    });
    const options = within(sheets).getAllByRole("radio");
    expect(options.map((radio) => radio.closest("label")?.textContent)).toEqual([
      "Register: 2 rows",
      "Left in June: 1 row",
    ]);
    expect(options[0]).toBeChecked();
    fireEvent.click(within(sheets).getByLabelText("Left in June: 1 row"));
    expect(options[1]).toBeChecked();
    expect(screen.getByTestId("import-rows")).toHaveValue("Roll\tName\n9\tRiya Pawar");
    expect(screen.getByTestId("import-read")).toHaveTextContent(
      "1 row will be checked. The heading line was skipped.",
    );
    fireEvent.click(within(sheets).getByLabelText("Register: 2 rows"));
    expect(screen.getByTestId("import-read")).toHaveTextContent("2 rows will be checked.");
  });

  it("says a workbook whose only rows are hidden has no rows", async () => {
    renderCard();
    choose(
      testWorkbook([
        { name: "Lookups", state: "hidden", rows: [["XI-A"]] },
        { name: "Sheet1", rows: [] },
      ]),
    );
    expect(await screen.findByTestId("import-file-problem")).toHaveTextContent(
      "This file has no rows.",
    );
  });
});

describe("dates a spreadsheet wrote into a CSV", () => {
  it("shows each d-mmm-yy date converted, and the rule for two-digit years, before anything is checked", () => {
    renderCard();
    fireEvent.change(screen.getByTestId("import-rows"), {
      target: { value: "Roll No,Name,Date of birth\n1,Om Kale,1-Oct-09\n2,Sai More,15-Mar-10\n" },
    });
    const yy = String(new Date().getFullYear() % 100).padStart(2, "0");
    expect(screen.getByTestId("import-read")).toHaveTextContent("2 rows will be checked.");
    const dates = screen.getByTestId("import-dates");
    expect(dates).toHaveTextContent(
      "2 dates of birth will be sent as YYYY-MM-DD, for example 1-Oct-09 as 2009-10-01.",
    );
    expect(dates).toHaveTextContent("Row 2: 15-Mar-10 as 2010-03-15");
    expect(screen.getByTestId("import-date-pivot")).toHaveTextContent(
      `Two-digit years from 00 to ${yy} are read as 2000 to 20${yy}, later ones as 19xx.`,
    );
  });

  it("states no pivot when every year has four digits", () => {
    renderCard();
    fireEvent.change(screen.getByTestId("import-rows"), {
      target: { value: "1,Om Kale,1-Oct-2009" },
    });
    expect(screen.getByTestId("import-dates")).toBeInTheDocument();
    expect(screen.queryByTestId("import-date-pivot")).toBeNull();
  });
});
