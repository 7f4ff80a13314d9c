import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { fail } from "../result";
import type { Failure, Result } from "../result";
import { useMemberScope } from "./memberScope";

export interface ActionRunner {
  /** True while an action runs; further actions and form edits are ignored meanwhile. */
  busy: boolean;
  /** The failure of the last action, or null once one succeeds or a new one starts. */
  error: Failure | null;
  /** Runs the action unless one is pending; null when ignored or when its outcome was dropped. */
  run<T>(action: () => Promise<Result<T>>): Promise<Result<T> | null>;
  clearError(): void;
}

export function useActionRunner(): ActionRunner {
  const scope = useMemberScope();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<Failure | null>(null);
  const [trackedScope, setTrackedScope] = useState(scope);
  const pending = useRef(false);
  const generation = useRef(0);

  if (trackedScope !== scope) {
    setTrackedScope(scope);
    setBusy(false);
    setError(null);
  }

  // Layout effects run at commit, so an outcome from the old school can never land after it.
  useLayoutEffect(() => {
    generation.current += 1;
    pending.current = false;
    return () => {
      generation.current += 1;
      pending.current = false;
    };
  }, [scope]);

  const run = useCallback(
    async <T>(action: () => Promise<Result<T>>): Promise<Result<T> | null> => {
      if (pending.current) return null;
      pending.current = true;
      const started = generation.current;
      setBusy(true);
      setError(null);
      let result: Result<T>;
      try {
        result = await action();
      } catch {
        result = fail("INTERNAL_ERROR", null);
      }
      if (started !== generation.current) return null;
      pending.current = false;
      setBusy(false);
      if (!result.ok) setError(result.error);
      return result;
    },
    [],
  );

  const clearError = useCallback(() => setError(null), []);

  return { busy, error, run, clearError };
}
