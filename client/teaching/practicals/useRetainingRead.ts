import {
  useCallback,
  useEffect,
  useEffectEvent,
  useRef,
  useState,
  type DependencyList,
} from "react";
import type { Failure, Result } from "../../core/result";
import { useMemberScope } from "../../core/ui/memberScope";

export interface RetainingRead<T> {
  /** The last good value; kept through a transient failure, dropped by any other. */
  value: T | null;
  reading: boolean;
  error: Failure | null;
  /** No writes while reading or after a failed read: they would act on what may be stale. */
  blocked: boolean;
  reload(): void;
}

// Failures that say nothing about the record itself: keep showing what was read before.
export function isTransient(error: Failure): boolean {
  return (
    error.code === null || error.code === "SERVICE_UNAVAILABLE" || error.code === "INTERNAL_ERROR"
  );
}

interface Held<T> {
  value: T | null;
  reading: boolean;
  error: Failure | null;
}

const STARTING = { value: null, reading: true, error: null };

const sameDeps = (a: DependencyList, b: DependencyList) =>
  a.length === b.length && a.every((v, i) => Object.is(v, b[i]));

/**
 * A screen read that keeps its last good value while a reload fails for a passing reason. Only
 * the latest read may publish; another school, membership or record starts afresh.
 */
export function useRetainingRead<T>(
  read: () => Promise<Result<T>>,
  deps: DependencyList,
): RetainingRead<T> {
  const scope = useMemberScope();
  const [held, setHeld] = useState<Held<T>>(STARTING);
  const [run, setRun] = useState(0);
  const [tracked, setTracked] = useState({ scope, deps });
  const latest = useRef(0);

  if (tracked.scope !== scope || !sameDeps(tracked.deps, deps)) {
    setTracked({ scope, deps });
    setHeld(STARTING);
    setRun((n) => n + 1);
  }

  const start = useEffectEvent((mine: number) => {
    read().then(
      (result) => {
        if (mine !== latest.current) return;
        setHeld((now) =>
          result.ok
            ? { value: result.value, reading: false, error: null }
            : {
                value: isTransient(result.error) ? now.value : null,
                reading: false,
                error: result.error,
              },
        );
      },
      () => {
        if (mine !== latest.current) return;
        setHeld({ value: null, reading: false, error: { code: "INTERNAL_ERROR", status: null } });
      },
    );
  });

  useEffect(() => {
    latest.current += 1;
    start(latest.current);
    return () => {
      latest.current += 1;
    };
  }, [run]);

  const reload = useCallback(() => {
    setHeld((now) => ({ ...now, reading: true }));
    setRun((n) => n + 1);
  }, []);

  return {
    ...held,
    blocked: held.reading || held.error !== null || held.value === null,
    reload,
  };
}
