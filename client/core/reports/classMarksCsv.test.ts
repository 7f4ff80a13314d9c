import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { ClassMarksReport } from "../service/catalogue/records";
import { classMarksFile, classMarksFileName } from "./classMarksCsv";

const testdata = (name: string) =>
  readFileSync(resolve(import.meta.dirname, "testdata", name), "utf8");

describe("the class marks export", () => {
  it("writes the golden file: quotes only where needed, formula starts disarmed, shortest numbers, CRLF", () => {
    const report = JSON.parse(testdata("class-marks.report.json")) as ClassMarksReport;
    const golden = testdata("class-marks.golden.csv");
    const file = classMarksFile(report);
    expect(file.text).toBe(golden);
    expect(file.contentType).toBe("text/csv;charset=utf-8");
    expect(file.text.charCodeAt(0)).not.toBe(0xfeff);
  });

  it.each([
    ["asg_11a-ct1", "class-marks-asg_11a-ct1.csv"],
    ["../../etc/passwd", "class-marks-etcpasswd.csv"],
    ["a\u202Egpj.exe", "class-marks-agpjexe.csv"],
    ["वर्ग", "class-marks.csv"],
    ["x".repeat(64), `class-marks-${"x".repeat(64)}.csv`],
    ["x".repeat(65), "class-marks.csv"],
  ])("names the file of %j %s", (id, name) => {
    expect(classMarksFileName(id)).toBe(name);
  });
});
