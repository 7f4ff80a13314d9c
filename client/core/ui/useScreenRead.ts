import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import type { DependencyList } from "react";
import type { Result } from "../result";
import { useMemberScope } from "./memberScope";
import { useReadMemory } from "./readMemory";

export type LoadState<T> =
  { kind: "loading" } | { kind: "ready"; value: T } | { kind: "error"; code: string | null };

export interface ScreenRead<T> {
  state: LoadState<T>;
  reload(): void;
}

const LOADING = { kind: "loading" } as const;

export interface ScreenReadOptions {
  /**
   * Names the read among the frame's remembered reads: opened again, the screen shows the last
   * value at once while the read runs afresh. The name must tell apart whatever `deps` select.
   */
  remember?: string;
}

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
  options: ScreenReadOptions = {},
): ScreenRead<T> {
  const scope = useMemberScope();
  const memory = useReadMemory();
  const key = options.remember === undefined ? null : `${scope ?? ""}\u0000${options.remember}`;
  const remembered = (): LoadState<T> => {
    const kept = key === null ? undefined : memory?.recall(key);
    return kept ? { kind: "ready", value: kept.value as T } : LOADING;
  };
  const [state, setState] = useState<LoadState<T>>(remembered);
  const [generation, setGeneration] = useState(0);
  const [tracked, setTracked] = useState({ scope, deps });
  const latestRun = useRef(0);

  if (tracked.scope !== scope || !sameDeps(tracked.deps, deps)) {
    setTracked({ scope, deps });
    setGeneration((value) => value + 1);
    setState(remembered());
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
        if (key !== null && memory) {
          if (result.ok) memory.keep(key, result.value);
          else memory.forget(key);
        }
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
