import type { RosterBatch } from "../../core/service/catalogue/workspace";

export type RosterBatchRow = RosterBatch["rows"][number];

export type Readiness =
  | { kind: "done" }
  | { kind: "ready" }
  | { kind: "invalid"; rows: RosterBatchRow[] }
  | { kind: "notValidated" };

/** What a batch allows next, from its status and rows. */
export function readinessOf(batch: RosterBatch): Readiness {
  if (batch.status === "completed") return { kind: "done" };
  if (batch.status === "validated" || batch.status === "partial" || batch.status === "committing")
    return { kind: "ready" };
  const invalid = batch.rows.filter((row) => row.state === "invalid");
  return invalid.length > 0 ? { kind: "invalid", rows: invalid } : { kind: "notValidated" };
}

/** The rows that have accounts, for which slips can be printed. */
export function rowsWithAccounts(batch: RosterBatch): RosterBatchRow[] {
  return batch.rows.filter((row) => row.membershipId !== null);
}

/** The rows a commit left without an account, with the reason the service gave. */
export function failedRows(batch: RosterBatch): RosterBatchRow[] {
  if (batch.status !== "partial") return [];
  return batch.rows.filter((row) => row.membershipId === null);
}
