import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { mountOnDemo } from "../../demo/testing/mount";
import { shownFileName } from "./evidence";
import { PracticalReviewScreen } from "./PracticalReviewScreen";
import { rubricMarks } from "./rubric";

const SCHOOL = "sch_demo";
const RUBRIC = [
  { key: "a", label: "A", max: 5 },
  { key: "b", label: "B", max: 3 },
];

describe("practical review helpers", () => {
  it.each<[Record<string, string>, Record<string, number | null> | null]>([
    [
      { a: "4", b: "" },
      { a: 4, b: null },
    ],
    [
      { a: " 0 ", b: "3" },
      { a: 0, b: 3 },
    ],
    [{ a: "6", b: "" }, null],
    [{ a: "2.5", b: "" }, null],
    [{ a: "05", b: "" }, null],
  ])("reads the rubric fields %j", (fields, marks) => {
    expect(rubricMarks(RUBRIC, fields)).toEqual(marks);
  });

  it.each([
    ["queries\u202Efdp.exe", "queriesfdp.exe"],
    ["a\u2066b\u2069\u200f.sql", "ab.sql"],
    ["line\nbreak\u0007.txt", "linebreak.txt"],
    ["ग्रंथालय_तक्ता.png", "ग्रंथालय_तक्ता.png"],
  ])("shows the file name %j as %j", (name, shown) => {
    expect(shownFileName(name)).toBe(shown);
  });
});

describe("the practical review screen", () => {
  it("lists files safely, keeps release closed while work is unmarked, and keeps typed marks through a conflict", async () => {
    const demo = await mountOnDemo(() => (
      <PracticalReviewScreen
        route={{ name: "practical", params: { assignmentId: "prc_11a_dbms" } }}
        navigate={vi.fn()}
      />
    ));
    const card = await screen.findByTestId("practical-row-mem_stu_3");
    expect(within(card).getByTestId("files-mem_stu_3")).toHaveTextContent(
      "v1 queriesfdp.exe · rejected by the scanner",
    );
    expect(within(card).queryByTestId("open-files-mem_stu_3")).toBeNull();
    expect(screen.getByTestId("open-files-mem_stu_2")).toBeInTheDocument();
    expect(screen.getByTestId("release-practical")).toBeDisabled();
    expect(screen.getByTestId("practical-release-hint")).toHaveTextContent(
      "Finish marking every submitted practical before releasing marks.",
    );

    const field = screen.getByTestId("practical-mark-mem_stu_2-design");
    fireEvent.change(field, { target: { value: "5" } });
    expect(screen.getByTestId("save-practical-mem_stu_2")).toBeDisabled();
    fireEvent.change(field, { target: { value: "4" } });
    // Another teacher saves this student's marks first.
    const queue = await demo.api.teacher.practicalQueue(SCHOOL, "prc_11a_dbms");
    const row = queue.ok ? queue.value.rows.find((r) => r.membershipId === "mem_stu_2") : null;
    await demo.api.teacher.gradePractical(SCHOOL, "prc_11a_dbms", "mem_stu_2", {
      expectedGeneration: row!.generation,
      marks: { design: 2, queries: 2, record: 1 },
    });
    fireEvent.click(screen.getByTestId("save-practical-mem_stu_2"));
    expect(await screen.findByText(/Their marks are shown beside yours/)).toBeInTheDocument();
    await waitFor(() => expect(screen.getAllByText("Saved now: 2")).toHaveLength(2));
    expect(screen.getByText("Saved now: 1")).toBeInTheDocument();
    expect(screen.getByTestId("practical-mark-mem_stu_2-design")).toHaveValue("4");
    await waitFor(() => expect(screen.getByTestId("save-practical-mem_stu_2")).toBeEnabled());
    fireEvent.click(screen.getByTestId("save-practical-mem_stu_2"));
    await waitFor(async () => {
      const after = await demo.api.teacher.practicalQueue(SCHOOL, "prc_11a_dbms");
      expect(
        after.ok && after.value.rows.find((r) => r.membershipId === "mem_stu_2")?.marks,
      ).toEqual({ design: 4, queries: null, record: null });
    });
  });

  it("keeps release shut when no one has submitted", async () => {
    await mountOnDemo(() => (
      <PracticalReviewScreen
        route={{ name: "practical", params: { assignmentId: "prc_11b_table" } }}
        navigate={vi.fn()}
      />
    ));
    expect(await screen.findByTestId("release-practical")).toBeDisabled();
    expect(screen.getByTestId("practical-release-hint")).toHaveTextContent(
      "Release after every submitted practical is fully marked.",
    );
  });
});
