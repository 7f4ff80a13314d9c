import type { FileSaver } from "../../core/boot/files";
import type { ApiSlice } from "../../core/service";

export interface JournalDeps {
  schoolId: string;
  api: ApiSlice<{ student: "journals" | "submitJournalEntry" | "journalCsv" }>;
  files: FileSaver;
}
