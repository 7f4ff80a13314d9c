import { useEffect, useMemo, useState } from "react";
import type { AppDeps } from "../../core/boot/appDeps";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { AttemptView } from "../../core/service";
import { ErrorBoundary, ScreenFailure } from "../../core/ui/ErrorBoundary";
import { AttemptSession } from "../attempt/session";
import { createLabMonitor } from "../integrity/monitor";
import type { PlayerDeps } from "../player/deps";
import { TestPlayer } from "../player/TestPlayer";
import { sittingMonitor } from "./labHandOver";
import { offlineGateway } from "./offlineGateway";

type Stage =
  | { kind: "opening" }
  | { kind: "failed" }
  | { kind: "open"; session: AttemptSession }
  | { kind: "ended" };

// Nothing is handed in offline: a submit or the deadline only asks the service, which does not
// answer, so the player says so and keeps the test open until the service returns.
const noSubmitFailures = { last: () => null, reset: () => undefined };

/** The class test this device can go on with while the service is out of reach, as found. */
export interface FoundSitting {
  view: AttemptView;
  schoolId: string;
  membershipId: string | null;
}

export interface OfflineSittingScreenProps {
  deps: AppDeps;
  found: FoundSitting;
  signedIn: string;
}

/**
 * A class test gone on with after a restart while the service is out of reach: the kept paper,
 * the answers from the device copy as on any reopening, the countdown from the service's last
 * known clock. Answers stay on this computer; once the start-up checks get through, the normal
 * player takes over the same attempt and sends them.
 */
export function OfflineSittingScreen({ deps, found, signedIn }: OfflineSittingScreenProps) {
  const { t } = useI18n();
  const [stage, setStage] = useState<Stage>({ kind: "opening" });
  const [load, setLoad] = useState(0);
  const { schoolId, membershipId, view } = found;
  const playerDeps: PlayerDeps = useMemo(
    () => ({
      attempts: offlineGateway,
      store: deps.store,
      now: deps.now,
      connectivity: deps.connectivity,
      labMonitor: () => sittingMonitor(createLabMonitor(deps), membershipId),
      schoolId,
      membershipId,
      paperOwner: async () => signedIn,
    }),
    [deps, schoolId, membershipId, signedIn],
  );

  useEffect(() => {
    let current = true;
    void (async () => {
      const opened = await AttemptSession.open(
        {
          gateway: playerDeps.attempts,
          store: playerDeps.store,
          schoolId,
          membershipId,
          now: playerDeps.now,
          paperOwner: playerDeps.paperOwner,
        },
        // Each opening works on its own copy: the session adopts and changes what it is given.
        structuredClone(view),
      );
      if (!current) {
        if (opened.ok) opened.value.dispose();
        return;
      }
      setStage(opened.ok ? { kind: "open", session: opened.value } : { kind: "failed" });
    })();
    return () => {
      current = false;
    };
  }, [playerDeps, schoolId, membershipId, view, load]);

  const retry = () => {
    setStage({ kind: "opening" });
    setLoad((n) => n + 1);
  };

  let body;
  switch (stage.kind) {
    case "opening":
      body = (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      );
      break;
    case "failed":
      body = (
        <ScreenFailure onRetry={retry} message={t("desktop.player.failed")} testId="player-error" />
      );
      break;
    case "ended":
      body = (
        <p className="vx-notice vx-notice--info" role="status">
          {t("desktop.offlineSitting.ended")}
        </p>
      );
      break;
    case "open":
      body = (
        <ErrorBoundary
          fallback={(again) => (
            <ScreenFailure
              onRetry={again}
              message={t("desktop.player.failed")}
              testId="player-error"
            />
          )}
        >
          <TestPlayer
            key={stage.session.attemptId}
            session={stage.session}
            deps={playerDeps}
            submitFailures={noSubmitFailures}
            boardRehearsal={false}
            onClosed={() => setStage({ kind: "ended" })}
          />
        </ErrorBoundary>
      );
      break;
  }

  return (
    <div className="vx-offline-sitting" data-testid="offline-sitting">
      <div
        className="vx-notice vx-notice--warning"
        role="status"
        data-testid="offline-sitting-note"
      >
        {t("desktop.offlineSitting.note")}
      </div>
      {body}
    </div>
  );
}
