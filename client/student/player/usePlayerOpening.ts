import { useEffect, useState } from "react";
import type { RefObject } from "react";
import { writeActiveAttempt } from "../attempt/records";
import type { AttemptSession } from "../attempt/session";
import type { AnswerStore } from "../sync/store";
import type { LabMonitorState, PlayerDeps, PlayerLabMonitor } from "./deps";
import { enterFailed } from "./deps";
import { keepTrying } from "./localRecords";

export interface PlayerOpening {
  lab: LabMonitorState;
  /** The monitor could not be started. */
  labFailed: boolean;
}

// Opening: first save pass, the stored review flags, the pointer that brings the student back
// after a restart, then the monitor, which needs the pointer written first.
export function usePlayerOpening(
  session: AttemptSession,
  deps: PlayerDeps,
  finishOnly: boolean,
  readFlags: (store: AnswerStore, attemptId: string, stopped: () => boolean) => Promise<void>,
  monitorRef: RefObject<PlayerLabMonitor | null>,
  leftRef: RefObject<boolean>,
): PlayerOpening {
  const attemptId = session.attemptId;
  const [lab, setLab] = useState<LabMonitorState>({
    active: false,
    warning: false,
    exits: 0,
    storageFailed: false,
  });
  const [labFailed, setLabFailed] = useState(false);

  useEffect(() => {
    let stopped = false;
    void session.flush();
    void readFlags(deps.store, attemptId, () => stopped);
    if (session.inProgress && !finishOnly) {
      void (async () => {
        const point = () =>
          writeActiveAttempt(deps.store, deps.schoolId, attemptId, deps.membershipId);
        if (!(await point())) void keepTrying(point, () => stopped || leftRef.current);
        if (stopped || !session.isClassTest || !deps.labMonitor) return;
        const m = deps.labMonitor(attemptId);
        monitorRef.current = m;
        const unsubscribe = m.subscribe(setLab);
        let outcome: unknown;
        try {
          outcome = await m.enter(deps.schoolId, attemptId);
        } catch {
          outcome = false;
        }
        if (enterFailed(outcome) && !stopped) setLabFailed(true);
        if (stopped) {
          unsubscribe();
          void m.exit();
        }
      })();
    }
    return () => {
      stopped = true;
      void monitorRef.current?.exit();
      monitorRef.current = null;
    };
  }, [session, deps, attemptId, finishOnly, readFlags, monitorRef, leftRef]);

  return { lab, labFailed };
}
