import { fireEvent, screen, within } from "@testing-library/react";
import { testWorkbook, type TestCell } from "../../shared/testing/xlsx";
import { libraryWorld, MEERA } from "../library/testing/world";
import { ImportDetailScreen } from "./ImportDetailScreen";

const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const questions = (prefix: string, count: number): TestCell[][] => [
  ["Sr No", "Chapter", "Question Type", "Question", "Answer"],
  ...Array.from({ length: count }, (_, i) => [
    `${prefix}${i + 1}`,
    "xi-c4-cyber-law",
    "true or false",
    `${prefix} statement ${i + 1} about passwords.`,
    "true",
  ]),
];

async function uploaded(w: ReturnType<typeof libraryWorld>) {
  const api = w.as("meera");
  const bytes = testWorkbook([
    { name: "Read me", rows: [["Fill one question per row."]] },
    { name: "Unit 4", rows: questions("U", 2) },
    {
      name: "Answers",
      state: "hidden",
      rows: [
        ["Sr No", "Answer"],
        ["U1", "true"],
      ],
    },
    { name: "Old unit 4", rows: questions("O", 3) },
  ]);
  const created = await api.teacherImports.createFileImport(MEERA.schoolId, {
    source: "file",
    curriculumId: "cur_it_xi",
    fileKind: "xlsx",
    contentType: XLSX,
    byteSize: bytes.length,
    defaultRightsBasis: "school_original",
  });
  if (!created.ok) throw new Error("not created");
  await api.teacherImports.upload(created.value.upload, new Blob([bytes.slice()]));
  await api.teacherImports.confirmUpload(MEERA.schoolId, created.value.view.import.id);
  return { api, importId: created.value.view.import.id };
}

describe("choosing the sheets of a question workbook", () => {
  it("offers the shown question sheets with their rows, and reads only the ticked ones", async () => {
    const w = libraryWorld();
    const { api, importId } = await uploaded(w);
    const setMapping = vi.spyOn(api.teacherImports, "setMapping");
    w.render(
      <ImportDetailScreen api={api} member={MEERA} navigate={w.navigate} importId={importId} />,
    );
    const sheets = await screen.findByRole("group", { name: "Sheets to read" });
    const boxes = within(sheets).getAllByRole("checkbox");
    expect(boxes.map((box) => box.closest("label")?.textContent)).toEqual([
      "Unit 4: 2 rows",
      "Old unit 4: 3 rows",
    ]);
    expect(boxes.every((box) => (box as HTMLInputElement).checked)).toBe(true);
    expect(screen.queryByTestId("mapping-Read me")).toBeNull();
    expect(screen.queryByTestId("mapping-Answers")).toBeNull();

    fireEvent.click(within(sheets).getByLabelText("Old unit 4: 3 rows"));
    expect(screen.queryByTestId("mapping-Old unit 4")).toBeNull();
    expect(screen.getByTestId("mapping-Unit 4")).toBeInTheDocument();
    fireEvent.click(within(sheets).getByLabelText("Unit 4: 2 rows"));
    expect(screen.getByTestId("import-no-sheet")).toHaveTextContent(
      "Choose at least one sheet to read.",
    );
    expect(screen.getByTestId("save-mapping")).toBeDisabled();
    fireEvent.click(within(sheets).getByLabelText("Unit 4: 2 rows"));

    fireEvent.click(screen.getByTestId("save-mapping"));
    await screen.findByTestId("import-notice");
    expect(Object.keys(setMapping.mock.calls[0]![2].sheets)).toEqual(["Unit 4"]);
    // Built again from what the service holds: the sheet left out stays unticked.
    const again = await screen.findByRole("group", { name: "Sheets to read" });
    expect(within(again).getByLabelText("Old unit 4: 3 rows")).not.toBeChecked();
    fireEvent.click(screen.getByTestId("dry-run"));
    const rows = await screen.findByTestId("import-rows");
    expect(within(rows).getAllByRole("listitem")).toHaveLength(2);
    expect(rows).not.toHaveTextContent("O1");
  }, 20000);
});
