import { useCallback, useEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import { ErrorBoundary } from "../ui/ErrorBoundary";
import type { AppDeps } from "./appDeps";
import { createSingleFlight, STARTUP_BOUND_MS, withinStartupBound } from "./bounds";
import { StartupErrorPanel } from "./StartupErrorPanel";
import { StartupLoader } from "./StartupLoader";
import "./boot.css";

export interface RenderRootProps {
  create: () => Promise<AppDeps>;
  /** What runs with a container: the services provider, locale layer and session root. */
  renderApp: (deps: AppDeps) => ReactNode;
  /**
   * Ends the session when the application failed outside any screen. It keeps whatever the
   * service does not have yet: nobody could be asked about unsent answers.
   */
  endSession?: (deps: AppDeps) => Promise<unknown>;
  boundMs?: number;
}

/**
 * Builds the container once per start. A create() that outlasts the bound keeps running: a retry
 * joins it, and if it then succeeds the application replaces the error panel.
 */
export function RenderRoot({
  create,
  renderApp,
  endSession,
  boundMs = STARTUP_BOUND_MS,
}: RenderRootProps) {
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

  if (deps) {
    return (
      <ErrorBoundary
        fallback={(again) => (
          <StartupErrorPanel
            onRetry={again}
            onSignOut={
              endSession
                ? () => {
                    void endSession(deps)
                      .catch(() => undefined)
                      .then(again);
                  }
                : undefined
            }
          />
        )}
      >
        {renderApp(deps)}
      </ErrorBoundary>
    );
  }
  if (failed) return <StartupErrorPanel onRetry={retry} />;
  return <StartupLoader />;
}
