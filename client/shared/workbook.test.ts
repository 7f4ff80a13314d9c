import { testWorkbook } from "./testing/xlsx";
import { hiddenSheetNames, readWorkbook, sheetsToRead } from "./workbook";

describe("reading a workbook's sheets", () => {
  it("marks the sheets the workbook hides and reads to the ones a person sees", async () => {
    const bytes = testWorkbook([
      { name: "Lookups", state: "hidden", rows: [["XI-A"], ["XI-B"], ["XII-A"]] },
      { name: "Key", state: "veryHidden", rows: [["Q1", "b"]] },
      { name: "Roster", rows: [["Roll No", "Name"], [1, "Om Kale"], [], [2, "Sai More"]] },
      { name: "Notes", rows: [] },
      {
        name: "Old list",
        rows: [
          ["Roll No", "Name"],
          [1, "Om Kale"],
        ],
      },
    ]);
    const sheets = await readWorkbook(bytes);
    expect(sheets.map((s) => [s.sheet, s.hidden])).toEqual([
      ["Lookups", true],
      ["Key", true],
      ["Roster", false],
      ["Notes", false],
      ["Old list", false],
    ]);
    expect(sheetsToRead(sheets).map((s) => [s.sheet, s.rows])).toEqual([
      ["Roster", 3],
      ["Old list", 2],
    ]);
  });

  it.each([
    [
      "a name with entities",
      `<sheet name="Marks &amp; keys" state="hidden" r:id="rId1"/>`,
      "Marks & keys",
    ],
    ["single quotes", `<sheet state='hidden' name='Answers' r:id='rId1'/>`, "Answers"],
    ["a prefixed element", `<x:sheet name="उत्तरे" state="veryHidden" r:id="rId1"/>`, "उत्तरे"],
    ["an escaped character", `<sheet name="A_x0026_B" state="hidden" sheetId="2"/>`, "A&B"],
  ])("knows a hidden sheet written with %s", (_, tag, name) => {
    expect([...hiddenSheetNames(`<sheets>${tag}</sheets>`)]).toEqual([name]);
  });

  it("takes a sheet marked visible, or not marked, as shown", () => {
    const xml = `<sheets><sheet name="One" state="visible"/><sheet name="Two" sheetId="2"/></sheets>`;
    expect(hiddenSheetNames(xml).size).toBe(0);
  });
});
