import { useEffect, useMemo, useState } from "react";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";
import { isExamMode } from "../attempt/clock";
import { AttemptSession } from "../attempt/session";
import type { PlayerDeps } from "./deps";
import { releaseParked } from "../offline/labHandOver";
import { clearClosedAttempt } from "./localRecords";
import { ReceiptScreen } from "./ReceiptScreen";
import { forgetStartedView, startedView, withStartedGrant } from "./startHandoff";
import type { SubmitFailures } from "./TestPlayer";
import { TestPlayer } from "./TestPlayer";
import type { AttemptView } from "../../core/service";
import { readAttemptView } from "../../core/service";
import type { AttemptGateway } from "../sync/gateway";

export interface TestPlayerScreenProps {
  /** Service operations, store, clock, connectivity, monitor factory, school and membership. */
  deps: PlayerDeps;
  attemptId: string;
  /** The route's `examMode`; absent when the route did not say. */
  examMode?: boolean;
  /** Replaces the route: the receipt, home, or the same attempt with its exam mode settled. */
  navigate: Navigate;
  /** Finish-only mode of the update screen: the receipt shows here and `onBack` returns there. */
  finishOnly?: boolean;
  onBack?: () => void;
}

type Stage =
  | { kind: "loading" }
  | { kind: "failed"; error: Failure }
  | { kind: "open"; session: AttemptSession; boardRehearsal: boolean }
  | { kind: "closed"; purpose: string };

function recordingSubmits(gateway: AttemptGateway): {
  gateway: AttemptGateway;
  failures: SubmitFailures;
} {
  let last: Failure | null = null;
  return {
    failures: { last: () => last, reset: () => void (last = null) },
    gateway: {
      get: (s, a) => gateway.get(s, a),
      save: (s, a, r) => gateway.save(s, a, r),
      takeOver: (s, a) => gateway.takeOver(s, a),
      receipt: (s, a) => gateway.receipt(s, a),
      submit: async (s, a) => {
        const res = await gateway.submit(s, a);
        last = res.ok ? null : res.error;
        return res;
      },
    },
  };
}

async function boardRehearsalOf(deps: PlayerDeps, view: AttemptView): Promise<boolean> {
  const assignmentId = view.attempt.assignmentId;
  if (view.attempt.purpose !== "assignment" || !assignmentId || !deps.myAssignment) return false;
  const res = await deps.myAssignment(deps.schoolId, assignmentId);
  return res.ok && res.value.boardRehearsal === true;
}

/** The test player route (`exam`): loads the attempt, opens its session and shows the player. */
export function TestPlayerScreen({
  deps,
  attemptId,
  examMode,
  navigate,
  finishOnly = false,
  onBack,
}: TestPlayerScreenProps) {
  const { t, errorText } = useI18n();
  const [stage, setStage] = useState<Stage>({ kind: "loading" });
  const [load, setLoad] = useState(0);
  const recorder = useMemo(() => recordingSubmits(deps.attempts), [deps.attempts]);

  useEffect(() => {
    // Only the load is dropped when the screen goes: an open session belongs to the player, which
    // commits what is being typed before it disposes the session.
    let current = true;
    void (async () => {
      const read = await deps.attempts.get(deps.schoolId, attemptId);
      if (!current) return;
      const parsed = read.ok ? readAttemptView(read.value) : null;
      if (parsed && !parsed.ok) return setStage({ kind: "failed", error: parsed.error });
      const start = startedView(deps.schoolId, deps.membershipId, attemptId, deps.now());
      const view = withStartedGrant(parsed?.ok ? parsed.value : null, start);
      if (!view)
        return setStage({
          kind: "failed",
          error: read.ok ? { code: "INTERNAL_ERROR", status: null } : read.error,
        });
      if (examMode === undefined && !finishOnly) {
        return navigate({
          name: "exam",
          params: { attemptId, examMode: isExamMode(view.attempt) },
        });
      }
      if (view.attempt.state !== "in_progress") {
        releaseParked(attemptId);
        forgetStartedView(deps.schoolId, deps.membershipId, attemptId);
        await clearClosedAttempt(deps.store, attemptId);
        if (!current) return;
        if (finishOnly) return setStage({ kind: "closed", purpose: view.attempt.purpose });
        return navigate({ name: "receipt", params: { attemptId, purpose: view.attempt.purpose } });
      }
      const [opened, boardRehearsal] = await Promise.all([
        AttemptSession.open(
          {
            gateway: recorder.gateway,
            store: deps.store,
            schoolId: deps.schoolId,
            membershipId: deps.membershipId,
            now: deps.now,
            // Finishing before an update is no sitting to go on with after a restart.
            paperOwner: finishOnly ? undefined : deps.paperOwner,
          },
          view,
        ),
        finishOnly ? Promise.resolve(false) : boardRehearsalOf(deps, view),
      ]);
      if (!current) {
        if (opened.ok) opened.value.dispose();
        return;
      }
      if (!opened.ok)
        return setStage({ kind: "failed", error: { code: "INTERNAL_ERROR", status: null } });
      // Once the session holds the start's lease, a later open reads the stored grant instead.
      if (start && opened.value.snapshot().localPersistenceError === false) {
        forgetStartedView(deps.schoolId, deps.membershipId, attemptId);
      }
      setStage({ kind: "open", session: opened.value, boardRehearsal });
    })();
    return () => {
      current = false;
    };
  }, [deps, attemptId, examMode, finishOnly, navigate, recorder, load]);

  const back = () => (onBack ? onBack() : navigate({ name: "home" }));

  switch (stage.kind) {
    case "loading":
      return (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      );
    case "failed":
      return (
        <div className="vx-page">
          <div className="vx-notice vx-notice--danger" role="alert">
            <p>{errorText(stage.error.code)}</p>
            <div className="vx-cluster">
              <button
                type="button"
                className="vx-button vx-button--secondary"
                onClick={() => {
                  setStage({ kind: "loading" });
                  setLoad((n) => n + 1);
                }}
              >
                {t("desktop.common.retry")}
              </button>
              <button type="button" className="vx-button vx-button--ghost" onClick={back}>
                {t("desktop.exam.back")}
              </button>
            </div>
          </div>
        </div>
      );
    case "closed":
      return (
        <ReceiptScreen
          deps={deps}
          attemptId={attemptId}
          purpose={stage.purpose}
          navigate={navigate}
          finishOnly
          onBack={onBack}
        />
      );
    case "open":
      return (
        <TestPlayer
          key={stage.session.attemptId}
          session={stage.session}
          deps={deps}
          submitFailures={recorder.failures}
          boardRehearsal={stage.boardRehearsal}
          finishOnly={finishOnly}
          onBack={onBack}
          onClosed={() => {
            const purpose = stage.session.view.attempt.purpose;
            if (finishOnly) setStage({ kind: "closed", purpose });
            else navigate({ name: "receipt", params: { attemptId, purpose } });
          }}
        />
      );
  }
}
