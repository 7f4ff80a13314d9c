import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import type { DependencyList } from "react";
import type { Result } from "../result";
import { useMemberScope } from "./memberScope";

export type LoadState<T> =
  { kind: "loading" } | { kind: "ready"; value: T } | { kind: "error"; code: string | null };

export interface ScreenRead<T> {
  state: LoadState<T>;
  reload(): void;
}

const LOADING = { kind: "loading" } as const;

function sameDeps(a: DependencyList, b: DependencyList): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

/**
 * Runs a screen's read and holds its load state. The read runs again when `deps` or the member
 * scope change and on `reload`; only the latest started run may publish, and nothing is published
 * after the screen closes.
 */
export function useScreenRead<T>(
  read: () => Promise<Result<T>>,
  deps: DependencyList = [],
): ScreenRead<T> {
  const scope = useMemberScope();
  const [state, setState] = useState<LoadState<T>>(LOADING);
  const [generation, setGeneration] = useState(0);
  const [tracked, setTracked] = useState({ scope, deps });
  const latestRun = useRef(0);

  if (tracked.scope !== scope || !sameDeps(tracked.deps, deps)) {
    setTracked({ scope, deps });
    setGeneration((value) => value + 1);
    setState(LOADING);
  }

  const start = useEffectEvent((run: number) => {
    let outcome: Promise<Result<T>>;
    try {
      outcome = Promise.resolve(read());
    } catch (error) {
      outcome = Promise.reject(error);
    }
    outcome.then(
      (result) => {
        if (run !== latestRun.current) return;
        setState(
          result.ok
            ? { kind: "ready", value: result.value }
            : { kind: "error", code: result.error.code },
        );
      },
      () => {
        // A read that throws is a client fault, not a lost connection.
        if (run === latestRun.current) setState({ kind: "error", code: "INTERNAL_ERROR" });
      },
    );
  });

  useEffect(() => {
    latestRun.current += 1;
    start(latestRun.current);
    return () => {
      latestRun.current += 1;
    };
  }, [generation]);

  const reload = useCallback(() => {
    setState(LOADING);
    setGeneration((value) => value + 1);
  }, []);

  return { state, reload };
}
