import type { MessageKey } from "../../core/i18n/catalog";
import type { ImportRecord, ImportRow } from "../../core/service";
import type { Tone } from "../ui/ToneChip";
import { importStates, type ImportState } from "./importState";

const known = (state: string): ImportState | null =>
  (importStates as readonly string[]).includes(state) ? (state as ImportState) : null;

const sources: ImportRecord["source"][] = [
  "file",
  "starter_library",
  "ai_extraction",
  "ai_generation",
];

/** How a source is named, on the imports list and on the import itself alike. */
export function importSourceKey(source: string): MessageKey {
  return `desktop.teacher.library.source.${sources.includes(source as ImportRecord["source"]) ? (source as ImportRecord["source"]) : "file"}`;
}

const listTone: Record<ImportState, Tone> = {
  awaiting_upload: "neutral",
  uploaded: "info",
  mapped: "info",
  dry_run: "warning",
  committed: "success",
  rejected: "danger",
  cancelled: "neutral",
  rolled_back: "neutral",
};

export function libraryStateKey(state: string): MessageKey {
  return `desktop.teacher.library.state.${known(state) ?? "awaiting_upload"}`;
}

export function libraryStateTone(state: string): Tone {
  const s = known(state);
  return s ? listTone[s] : "neutral";
}

export function detailStateKey(state: string): MessageKey {
  return `admin.imports.state.${known(state) ?? "awaiting_upload"}`;
}

export const statusTone: Record<ImportRow["status"], Tone> = {
  new: "success",
  duplicate_exact: "neutral",
  duplicate_probable: "warning",
  quarantined: "warning",
  rejected: "danger",
};

const fieldKeys = new Set([
  "answer",
  "chapterKey",
  "criteria",
  "difficulty",
  "explanation",
  "externalId",
  "language",
  "marks",
  "modelAnswer",
  "options",
  "pairs",
  "rightsBasis",
  "starterCode",
  "stem",
  "type",
]);

/**
 * The name a teacher reads for a question field the service names by key (a column to match, or
 * where a row's problem lies). A key this client does not know is shown as it came.
 */
export function fieldName(
  key: string,
  t: (key: MessageKey, values?: Record<string, string>) => string,
): string {
  const numbered = /^(option|left|right)([A-F1-4])$/.exec(key);
  if (numbered) {
    const field = numbered[1] as "option" | "left" | "right";
    return t(`desktop.teacher.imports.field.${field}`, { id: numbered[2]! });
  }
  return fieldKeys.has(key) ? t(`desktop.teacher.imports.field.${key}` as MessageKey) : key;
}
