import { useEffect, useMemo, useRef, useState } from "react";
import type { Failure, Result } from "../../core/result";
import type { CredentialSlips, RosterBatch, WorkspaceSlice } from "../../core/service";
import { useMemberScope } from "../../core/ui/memberScope";
import { readPastedRoster } from "./rosterPaste";
import { readinessOf, rowsWithAccounts } from "./rosterText";

export interface RosterImportDeps {
  workspace: WorkspaceSlice<"stageRoster" | "checkRoster" | "commitRoster" | "slips">;
}

export type Pending = "stage" | "check" | "commit" | "slips";
export type ImportDialog = "commit" | "slips" | "reset";

export interface ImportState {
  classroomId: string;
  text: string;
  batch: RosterBatch | null;
  pending: Pending | null;
  error: Failure | null;
  dialog: ImportDialog | null;
  /** A commit was sent: the text and class no longer change, only a new import starts over. */
  committed: boolean;
  /** The one copy of the temporary passwords; never stored, gone with this state. */
  slips: CredentialSlips | null;
  printed: boolean;
}

function fresh(classroomId: string): ImportState {
  return {
    classroomId,
    text: "",
    batch: null,
    pending: null,
    error: null,
    dialog: null,
    committed: false,
    slips: null,
    printed: false,
  };
}

// A commit or slips request that got no answer may have happened on the service.
function failureOf(error: Failure, pending: Pending): Failure {
  return error.code === null && (pending === "commit" || pending === "slips")
    ? { ...error, code: "OUTCOME_UNKNOWN" }
    : error;
}

/**
 * The roster import card: stage, validate, commit and slips, one request at a time. Every request
 * carries a sequence number and only the answer to the latest one is applied; editing the text or
 * class, starting over, a change of school and closing the screen all make older answers stale.
 */
export function useRosterImport(
  deps: RosterImportDeps,
  schoolId: string,
  firstClassroomId: string,
  onCommitted: () => void,
) {
  const [state, setState] = useState<ImportState>(() => fresh(firstClassroomId));
  const sequence = useRef(0);
  const scope = useMemberScope();
  const [trackedScope, setTrackedScope] = useState(scope);

  if (trackedScope !== scope) {
    setTrackedScope(scope);
    setState(fresh(firstClassroomId));
  }

  useEffect(() => {
    sequence.current += 1;
    return () => {
      sequence.current += 1;
    };
  }, [scope]);

  const locked = state.committed || state.pending === "commit" || state.pending === "slips";

  const discardWith = (change: Partial<ImportState>) => {
    if (locked) return;
    sequence.current += 1;
    setState((old) => ({
      ...old,
      ...change,
      batch: null,
      pending: null,
      error: null,
      dialog: null,
      slips: null,
      printed: false,
    }));
  };

  const send = async <T>(
    pending: Pending,
    request: () => Promise<Result<T>>,
    before: Partial<ImportState>,
    apply: (value: T) => Partial<ImportState>,
  ) => {
    sequence.current += 1;
    const mine = sequence.current;
    setState((old) => ({ ...old, ...before, pending, error: null, dialog: null }));
    let result: Result<T>;
    try {
      result = await request();
    } catch {
      result = { ok: false, error: { code: "INTERNAL_ERROR", status: null } };
    }
    if (mine !== sequence.current) return false;
    setState((old) => ({
      ...old,
      pending: null,
      ...(result.ok ? apply(result.value) : { error: failureOf(result.error, pending) }),
    }));
    return result.ok;
  };

  const { batch } = state;
  // What the text sends, read as it is typed so the office sees what will be checked.
  const pasted = useMemo(() => readPastedRoster(state.text), [state.text]);
  const readiness = batch === null ? null : readinessOf(batch);
  const withAccounts = batch === null ? [] : rowsWithAccounts(batch);
  const idle = state.pending === null;

  const can = {
    stage: idle && !state.committed && state.classroomId !== "" && pasted.rows.length > 0,
    check: idle && batch?.status === "staged",
    commit: idle && state.dialog === null && readiness?.kind === "ready",
    // A partial batch prints the slips of the rows that got accounts.
    slips:
      idle &&
      state.dialog === null &&
      (batch?.status === "completed" || (batch?.status === "partial" && withAccounts.length > 0)),
    startNew: idle && state.committed,
  };
  const unprinted = state.committed && !(state.slips !== null && state.printed);

  return {
    state,
    pasted,
    readiness,
    locked,
    can,
    /** Slips requested or accounts created whose slips were never printed. */
    unprinted,
    slipCount: batch?.status === "completed" ? batch.rows.length : withAccounts.length,
    setText: (text: string) => discardWith({ text }),
    setClassroom: (classroomId: string) => discardWith({ classroomId }),
    stage: () => {
      if (!can.stage) return;
      const request = { classroomId: state.classroomId, rows: pasted.rows };
      void send(
        "stage",
        () => deps.workspace.stageRoster(schoolId, request),
        { batch: null },
        (value) => ({
          batch: value,
        }),
      );
    },
    check: () => {
      if (!can.check || batch === null) return;
      void send(
        "check",
        () => deps.workspace.checkRoster(schoolId, batch.id, batch.revision),
        {},
        (value) => ({
          batch: value,
        }),
      );
    },
    askCommit: () => can.commit && setState((old) => ({ ...old, dialog: "commit" })),
    commit: () => {
      if (batch === null || !idle) return;
      void send(
        "commit",
        () => deps.workspace.commitRoster(schoolId, batch.id),
        { committed: true },
        (value) => ({
          batch: value,
        }),
      ).then((applied) => applied && onCommitted());
    },
    askSlips: () => can.slips && setState((old) => ({ ...old, dialog: "slips" })),
    requestSlips: () => {
      if (batch === null || !idle) return;
      const rows = batch.status === "completed" ? null : withAccounts.map((r) => r.rowNumber);
      // Slips shown before stop working the moment the service issues new passwords.
      void send(
        "slips",
        () => deps.workspace.slips(schoolId, batch.id, rows),
        { slips: null, printed: false },
        (value) => ({ slips: value }),
      );
    },
    markPrinted: () => setState((old) => ({ ...old, printed: true })),
    closeDialog: () => setState((old) => ({ ...old, dialog: null })),
    startNew: () => {
      if (!can.startNew) return;
      if (unprinted && state.dialog !== "reset") {
        setState((old) => ({ ...old, dialog: "reset" }));
        return;
      }
      sequence.current += 1;
      setState((old) => fresh(old.classroomId));
    },
  };
}

export type RosterImport = ReturnType<typeof useRosterImport>;
