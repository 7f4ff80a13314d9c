import { createHostSaver } from "./files";

describe("the host's file saver", () => {
  const file = {
    suggestedName: "class-marks-asg_1.csv",
    contentType: "text/csv;charset=utf-8",
    text: "Roll,Name\n1,आरव\n",
  };

  it.each([
    ["saved", { saved: true, name: "marks.csv" }],
    ["cancelled", { saved: false, name: "class-marks-asg_1.csv" }],
  ])("reports a %s file as the host answers", async (_, answer) => {
    const saveFile = vi.fn(async () => answer);
    const result = await createHostSaver({ saveFile }).saveText(file);
    expect(result).toEqual({ ok: true, value: answer });
    expect(saveFile).toHaveBeenCalledWith(file);
  });

  it("turns a refusal into SAVE_FAILED", async () => {
    const saver = createHostSaver({
      saveFile: () => Promise.reject("save: No space left on device"),
    });
    expect(await saver.saveText(file)).toEqual({
      ok: false,
      error: { code: "SAVE_FAILED", status: null },
    });
  });
});
