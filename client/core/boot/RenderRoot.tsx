import { useCallback, useEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { AppDeps } from "./appDeps";
import { createSingleFlight, STARTUP_BOUND_MS, withinStartupBound } from "./bounds";
import { StartupLoader } from "./StartupLoader";
import "./boot.css";

export interface RenderRootProps {
  create: () => Promise<AppDeps>;
  /** What runs with a container: the services provider, locale layer and session root. */
  renderApp: (deps: AppDeps) => ReactNode;
  boundMs?: number;
}

function StartupError({ onRetry }: { onRetry(): void }) {
  const { t, errorText } = useI18n();
  return (
    <div className="vx-boot-panel" data-testid="startup-error">
      <div className="vx-boot-panel__card vx-notice vx-notice--danger" role="alert">
        <p>{errorText("INTERNAL_ERROR")}</p>
        <div>
          <button type="button" className="vx-button vx-button--primary" onClick={onRetry}>
            {t("desktop.common.retry")}
          </button>
        </div>
      </div>
    </div>
  );
}

/**
 * Builds the container once per start. A create() that outlasts the bound keeps running: a retry
 * joins it, and if it then succeeds the application replaces the error panel.
 */
export function RenderRoot({ create, renderApp, boundMs = STARTUP_BOUND_MS }: RenderRootProps) {
  const [deps, setDeps] = useState<AppDeps | null>(null);
  const [failed, setFailed] = useState(false);
  const attempt = useRef(0);
  const [flight] = useState(() => createSingleFlight<AppDeps>());

  const launch = useCallback(() => {
    const mine = ++attempt.current;
    const markFailure = () => {
      if (attempt.current === mine) setFailed(true);
    };
    const running = flight.run(create);
    running.then((built) => {
      if (attempt.current === mine) setDeps(built);
    }, markFailure);
    withinStartupBound(() => running, boundMs).catch(markFailure);
  }, [create, flight, boundMs]);

  useEffect(() => {
    launch();
    return () => {
      attempt.current += 1;
    };
  }, [launch]);

  const retry = useCallback(() => {
    setFailed(false);
    launch();
  }, [launch]);

  if (deps) return <>{renderApp(deps)}</>;
  if (failed) return <StartupError onRetry={retry} />;
  return <StartupLoader />;
}
