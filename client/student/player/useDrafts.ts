import { useCallback, useEffect, useMemo, useReducer, useRef } from "react";
import { answersEqual, textAnswer } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";
import type { AttemptSession } from "../attempt/session";

export const commitDelayMs = 600;
// Typed text reaches the device copy this long after the last key, and at least this often
// while the keys keep coming.
export const keepDelayMs = 150;
export const keepAtLeastEveryMs = 1000;

export interface Drafts {
  /** The text to show for a text question, while it still is what the session holds. */
  textOf(index: number, answer: Answer): string | undefined;
  type(index: number, text: string): void;
  /** Commits one question's text now, if it waits for its pause (the field lost focus). */
  commit(index: number): Promise<void>;
  /** Commits every text still waiting for its pause. */
  commitAll(): Promise<void>;
  /** Forgets the shown texts, so the inputs show the session's answers again. */
  reset(): void;
}

// Each keystroke is staged in the session at once (so nothing typed is lost across a save or a
// navigation) and committed after a pause, which writes the device copy and sends it.
export function useDrafts(session: AttemptSession, afterCommit: () => void): Drafts {
  const texts = useRef(new Map<number, string>());
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const after = useRef(afterCommit);
  useEffect(() => {
    after.current = afterCommit;
  });
  const keepTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const unkeptSince = useRef<number | null>(null);
  const stopKeeping = useCallback(() => {
    if (keepTimer.current !== null) clearTimeout(keepTimer.current);
    keepTimer.current = null;
    unkeptSince.current = null;
  }, []);
  useEffect(() => stopKeeping, [stopKeeping]);

  const commit = useCallback(
    async (index: number) => {
      const timer = timers.current.get(index);
      if (timer === undefined) return;
      clearTimeout(timer);
      timers.current.delete(index);
      // The commit writes the device copy with every keystroke staged so far.
      stopKeeping();
      const text = texts.current.get(index) ?? "";
      await session.answer(index, textAnswer(text));
      after.current();
    },
    [session, stopKeeping],
  );

  const type = useCallback(
    (index: number, text: string) => {
      texts.current.set(index, text);
      session.stageAnswer(index, textAnswer(text));
      const previous = timers.current.get(index);
      if (previous !== undefined) clearTimeout(previous);
      timers.current.set(
        index,
        setTimeout(() => void commit(index), commitDelayMs),
      );
      const now = Date.now();
      unkeptSince.current ??= now;
      if (keepTimer.current !== null) clearTimeout(keepTimer.current);
      const wait = Math.min(keepDelayMs, unkeptSince.current + keepAtLeastEveryMs - now);
      keepTimer.current = setTimeout(
        () => {
          keepTimer.current = null;
          unkeptSince.current = null;
          void session.keepDrafts();
        },
        Math.max(0, wait),
      );
      rerender();
    },
    [session, commit],
  );

  const commitAll = useCallback(async () => {
    await Promise.all([...timers.current.keys()].map((index) => commit(index)));
  }, [commit]);

  const textOf = useCallback((index: number, answer: Answer) => {
    const text = texts.current.get(index);
    return text !== undefined && answersEqual(textAnswer(text), answer) ? text : undefined;
  }, []);

  const reset = useCallback(() => {
    texts.current.clear();
    rerender();
  }, []);

  // One object for the player's lifetime, so callbacks built on it stay put across renders.
  return useMemo(
    () => ({ textOf, type, commit, commitAll, reset }),
    [textOf, type, commit, commitAll, reset],
  );
}
