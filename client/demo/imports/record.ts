import type { Id, ImportRecord, ImportRow } from "../../core/service/catalogue/records";
import type { QuestionContent } from "../bank/types";
import type { FileKind, ParsedSheet, ParseOutcome } from "./parse";
import type { RowReading } from "./rows";

// An import as the demo keeps it, and what it needs from the world around it.

export interface DemoImport {
  record: ImportRecord;
  rows: ImportRow[];
  // The full content each row would create, for rows that can be taken.
  contents: Map<Id, QuestionContent>;
  createdBy: Id;
  // The upload grant storage issued for the file, and the bytes read from it.
  uploadKey: string | null;
  bytes: Uint8Array | null;
  sheets: ParsedSheet[] | null;
  // A starter copy's rows as they came from the starter library, for a repeated dry run.
  starterRows: Reading[] | null;
}

export type Reading = { ref: string; reading: RowReading; starterVersionId?: Id };

export interface ImportEnvironment {
  now(): string;
  newId(prefix: string): string;
  // Reads a file's bytes into sheets; loaded on first use.
  parse(kind: FileKind, bytes: Uint8Array): Promise<ParseOutcome>;
  // What storage received for an upload grant, or null while nothing has arrived.
  received(uploadKey: string): Uint8Array | null;
}

/** An import as it starts: its record, no rows, no file. */
export function importOf(record: ImportRecord, createdBy: Id): DemoImport {
  return {
    record,
    rows: [],
    contents: new Map(),
    createdBy,
    uploadKey: null,
    bytes: null,
    sheets: null,
    starterRows: null,
  };
}

type RecordStart = Pick<
  ImportRecord,
  "id" | "state" | "source" | "curriculumId" | "classLevel" | "createdAt"
>;

/** A record with nothing read, mapped or committed yet, but what `start` says. */
export function recordOf(start: RecordStart & Partial<ImportRecord>): ImportRecord {
  return {
    fileKind: null,
    aiPages: null,
    byteSize: null,
    sourceHash: null,
    sheets: [],
    mapping: { sheets: {} },
    mappingRevision: 0,
    defaultRightsBasis: null,
    parserVersion: "demo-1",
    dryRunHash: null,
    totals: null,
    failureCode: null,
    committedAt: null,
    rolledBackAt: null,
    revision: 1,
    ...start,
  };
}
