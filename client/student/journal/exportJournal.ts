import type { FileSaver, SavedFile } from "../../core/boot/files";
import type { Result } from "../../core/result";
import type { ApiSlice } from "../../core/service";

// A classroom id comes from the service; in a file name it may only add letters, digits, "-" and
// "_", so it can never name a folder or a hidden file.
export function exportFileName(classroomId: string): string {
  const safe = classroomId.replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 64);
  return /[A-Za-z0-9]/.test(safe) ? `journal-${safe}.csv` : "journal.csv";
}

export interface JournalExportDeps {
  schoolId: string;
  api: ApiSlice<{ student: "journalCsv" }>;
  files: FileSaver;
}

/** Fetches the journal's CSV and offers it as a file, unchanged. */
export async function exportJournal(
  deps: JournalExportDeps,
  classroomId: string,
): Promise<Result<SavedFile>> {
  const csv = await deps.api.student.journalCsv(deps.schoolId, classroomId);
  if (!csv.ok) return csv;
  return deps.files.saveText({
    suggestedName: exportFileName(classroomId),
    contentType: "text/csv;charset=utf-8",
    text: csv.value,
  });
}
