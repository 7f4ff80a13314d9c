import { useCallback, useEffect, useRef, useState } from "react";
import type { ComponentType } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { ErrorBoundary, ScreenFailure } from "../ui/ErrorBoundary";
import type { Identity } from "../identity/types";
import type { Api } from "../service";
import type { KeyValueStore } from "../store";
import { checkOpenAttempt, type OpenAttemptDeps, type OpenAttemptCheck } from "./openAttempt";
import "./gates.css";

export const DOWNLOAD_PATH = "/";
const NO_VERSION = "—";
const ENDS_SESSION = new Set(["UNAUTHENTICATED", "ACCOUNT_INACTIVE"]);

type Found = Extract<OpenAttemptCheck, { kind: "found" }>;

export interface UpdateScreenProps {
  minimum: string;
  deps: {
    api: Pick<Api, "attempts">;
    store: Pick<KeyValueStore, "get">;
    identity: Pick<Identity, "isSignedIn" | "tokens">;
    shell: { openWeb(path: string): Promise<void> };
  };
  /** How the role that opened a test finds its pointer on this device. */
  readPointer: OpenAttemptDeps["readPointer"];
  onSignOut(): void;
  /** The check found the session over: sign out without asking. */
  onSessionEnded(): void;
  /** The test player or receipt in finish-only mode; `onLeave` comes back here. */
  FinishView?: ComponentType<{ found: Found; onLeave(): void }>;
}

type CheckState = { kind: "loading" } | OpenAttemptCheck;

export function UpdateScreen({
  minimum,
  deps,
  readPointer,
  onSignOut,
  onSessionEnded,
  FinishView,
}: UpdateScreenProps) {
  const { t, errorText } = useI18n();
  const [check, setCheck] = useState<CheckState>({ kind: "loading" });
  const [finishing, setFinishing] = useState<Found | null>(null);
  const [continuing, setContinuing] = useState(false);
  const live = useRef(true);
  const run = useRef(0);
  // The screen is built once per update signal; new props never restart its check.
  const latest = useRef({ deps, readPointer, onSessionEnded });
  useEffect(() => {
    latest.current = { deps, readPointer, onSessionEnded };
  });

  const runCheck = useCallback(async (): Promise<OpenAttemptCheck | null> => {
    const mine = ++run.current;
    const isLive = () => live.current && run.current === mine;
    const outcome = await checkOpenAttempt({
      ...latest.current.deps,
      readPointer: latest.current.readPointer,
      isLive,
    });
    if (!isLive()) return null;
    if (outcome.kind === "error" && outcome.code !== null && ENDS_SESSION.has(outcome.code)) {
      latest.current.onSessionEnded();
      return null;
    }
    return outcome;
  }, []);

  const load = useCallback(() => {
    setCheck({ kind: "loading" });
    void runCheck().then((outcome) => {
      if (outcome) setCheck(outcome);
    });
  }, [runCheck]);

  useEffect(() => {
    live.current = true;
    void runCheck().then((outcome) => {
      if (outcome) setCheck(outcome);
    });
    return () => {
      live.current = false;
    };
  }, [runCheck]);

  const leaveFinish = useCallback(() => {
    setFinishing(null);
    load();
  }, [load]);

  async function onContinue() {
    if (continuing) return;
    setContinuing(true);
    const outcome = await runCheck();
    if (!live.current) return;
    setContinuing(false);
    if (!outcome) return;
    if (outcome.kind === "found" && FinishView) setFinishing(outcome);
    else if (outcome.kind === "none") load();
    else setCheck(outcome);
  }

  if (finishing && FinishView) {
    // The answers are on the device already; "Try again" opens the test again from there.
    return (
      <ErrorBoundary
        fallback={(retry) => (
          <ScreenFailure
            onRetry={retry}
            message={t("desktop.player.failed")}
            testId="player-error"
          />
        )}
      >
        <FinishView found={finishing} onLeave={leaveFinish} />
      </ErrorBoundary>
    );
  }

  return (
    <section className="vx-gate" data-testid="update-required" aria-labelledby="vx-update-title">
      <div className="vx-gate__card">
        <h1 id="vx-update-title">{t("desktop.update.title")}</h1>
        <p>{t("desktop.update.body", { minimum: minimum === "" ? NO_VERSION : minimum })}</p>
        {check.kind === "loading" && <p role="status">{t("desktop.common.loading")}</p>}
        {check.kind === "error" && (
          <div className="vx-notice vx-notice--danger" role="alert">
            <p>{errorText(check.code)}</p>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="retry-open-attempt"
              onClick={load}
            >
              {t("desktop.common.retry")}
            </button>
          </div>
        )}
        {check.kind === "found" && (
          <div className="vx-card" data-testid="finish-open-attempt">
            <h2>{t("mobile.update.finishTitle")}</h2>
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="finish-continue"
              aria-busy={continuing}
              disabled={continuing}
              onClick={() => void onContinue()}
            >
              {t("mobile.update.finishCta")}
            </button>
          </div>
        )}
        <div className="vx-gate__actions">
          <button
            type="button"
            className="vx-button vx-button--primary"
            onClick={() => {
              deps.shell.openWeb(DOWNLOAD_PATH).catch(() => undefined);
            }}
          >
            {t("desktop.update.download")}
          </button>
          <button type="button" className="vx-button vx-button--secondary" onClick={onSignOut}>
            {t("desktop.common.signOut")}
          </button>
        </div>
      </div>
    </section>
  );
}
