import type { EvidenceFiles } from "../../core/service/catalogue/teacherRecords";

// Controls and the marks that reorder text (bidi overrides, isolates and embeddings) let a file
// name pass itself off as another ("invoice\u202Efdp.exe" reads as "invoiceexe.pdf").
// eslint-disable-next-line no-control-regex -- matching control characters is the point
const HIDDEN = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** A file name as shown: its hidden characters removed. It is never used as a path. */
export function shownFileName(name: string): string {
  return name.replace(HIDDEN, "");
}

export type EvidenceFile = EvidenceFiles["files"][number];

/** One student's files, the newest version first. */
export function filesOf(files: readonly EvidenceFile[], membershipId: string): EvidenceFile[] {
  return files
    .filter((f) => f.membershipId === membershipId)
    .sort((a, b) => b.versionNo - a.versionNo);
}
