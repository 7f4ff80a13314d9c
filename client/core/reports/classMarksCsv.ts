import type { TextFile } from "../boot/files";
import type { ClassMarksReport } from "../service/catalogue/records";
import { toCsv, type CsvCell } from "../../shared/csv";

const yesNo = (value: boolean) => (value ? "yes" : "no");

export function classMarksRows(report: ClassMarksReport): CsvCell[][] {
  const s = report.summary;
  return [
    ["assignment_id", report.assignmentId],
    ["as_of", report.asOf],
    ["released", yesNo(report.releasedAt !== null)],
    ["included", s.included],
    ["pending", s.pending],
    ["missing", s.missing],
    ["mean", s.mean],
    ["low_sample", yesNo(s.lowSample)],
    [],
    ["student", "status", "awarded", "assessed_max", "pending_max"],
    ...report.rows.map((r) => [r.displayName, r.status, r.awarded, r.assessedMax, r.pendingMax]),
  ];
}

// The id comes from the service; only its plain characters reach a file name.
export function classMarksFileName(assignmentId: string): string {
  const safe = assignmentId.replace(/[^A-Za-z0-9_-]/g, "");
  return safe === "" || safe.length > 64 ? "class-marks.csv" : `class-marks-${safe}.csv`;
}

export function classMarksFile(report: ClassMarksReport): TextFile {
  return {
    suggestedName: classMarksFileName(report.assignmentId),
    contentType: "text/csv;charset=utf-8",
    text: toCsv(classMarksRows(report)),
  };
}
