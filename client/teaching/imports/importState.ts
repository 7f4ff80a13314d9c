import type { ImportRecord, ImportRow, RowResolution } from "../../core/service";

export type ImportState =
  | "awaiting_upload"
  | "uploaded"
  | "rejected"
  | "mapped"
  | "dry_run"
  | "committed"
  | "cancelled"
  | "rolled_back";

export const importStates: readonly ImportState[] = [
  "awaiting_upload",
  "uploaded",
  "rejected",
  "mapped",
  "dry_run",
  "committed",
  "cancelled",
  "rolled_back",
];

export interface OfferedActions {
  mapping: boolean;
  dryRun: boolean;
  decisions: boolean;
  commit: boolean;
  cancel: boolean;
  rollback: boolean;
}

const cancellable = new Set(["awaiting_upload", "uploaded", "rejected", "mapped", "dry_run"]);

/** What the detail screen offers for an import in its state; authors only. */
export function offeredActions(
  record: Pick<ImportRecord, "state" | "source" | "dryRunHash">,
  canAuthor: boolean,
): OfferedActions {
  const s = record.state;
  if (!canAuthor)
    return {
      mapping: false,
      dryRun: false,
      decisions: false,
      commit: false,
      cancel: false,
      rollback: false,
    };
  return {
    mapping: record.source === "file" && (s === "uploaded" || s === "mapped" || s === "dry_run"),
    dryRun: s === "mapped" || s === "dry_run",
    decisions: s === "dry_run",
    commit: s === "dry_run" && record.dryRunHash !== null,
    cancel: cancellable.has(s),
    rollback: s === "committed",
  };
}

/** The resolutions a row offers: only when it has a real choice, never its current one. */
export function rowChoices(row: Pick<ImportRow, "allowed" | "resolution">): RowResolution[] {
  if (row.allowed.length <= 1) return [];
  return row.allowed.filter((r) => r !== row.resolution && (r as string) !== "pending");
}

export function pendingRows(rows: readonly Pick<ImportRow, "resolution">[]): number {
  return rows.filter((r) => r.resolution === "pending").length;
}
