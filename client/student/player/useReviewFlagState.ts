import { useCallback, useEffect, useRef, useState } from "react";
import type { RefObject } from "react";
import type { AnswerStore } from "../sync/store";
import { mergeFlags, readReviewFlags, toggled, withIndex, writeReviewFlags } from "./reviewFlags";
import type { ReviewFlags } from "./reviewFlags";

/** The question on screen and the student's review flags, read from the device and kept there. */
export interface ReviewFlagState {
  current: number;
  flags: ReviewFlags;
  show(index: number): void;
  onFlag(index: number): void;
  /** Reads the stored flags, again and again while the store cannot answer, until `stopped`. */
  readStored(store: AnswerStore, attemptId: string, stopped: () => boolean): Promise<void>;
  loaded: RefObject<boolean>;
}

export function useReviewFlagState(): ReviewFlagState {
  const [current, setCurrent] = useState(0);
  const [flags, setFlags] = useState<ReviewFlags>({ flagged: [], visited: [0] });
  const loaded = useRef(false);
  const pending = useRef<ReviewFlags>({ flagged: [], visited: [0] });

  // Flags the store cannot read yet are read again later; until then nothing is written, so
  // the stored ones are never replaced by the few made meanwhile.
  const readStored = useCallback(
    async (store: AnswerStore, attemptId: string, stopped: () => boolean) => {
      for (let wait = 1000; ; wait = Math.min(wait * 2, 30000)) {
        const stored = await readReviewFlags(store, attemptId);
        if (stopped()) return;
        if (stored) {
          loaded.current = true;
          setFlags(mergeFlags(stored, pending.current));
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, wait));
        if (stopped()) return;
      }
    },
    [],
  );

  const show = useCallback((index: number) => {
    setCurrent(index);
    if (!loaded.current) pending.current.visited.push(index);
    // Coming back to a question already seen changes nothing to store or redraw.
    setFlags((f) =>
      f.visited.includes(index) ? f : { ...f, visited: withIndex(f.visited, index) },
    );
  }, []);

  const onFlag = useCallback((index: number) => {
    if (!loaded.current) pending.current.flagged.push(index);
    setFlags((f) => ({ ...f, flagged: toggled(f.flagged, index) }));
  }, []);

  return { current, flags, show, onFlag, readStored, loaded };
}

/**
 * Every change after the first read is written back; changes made during the read are merged
 * into it. Called after the player's own effects, so a player being left writes nothing more.
 */
export function useReviewFlagWriteBack(
  state: ReviewFlagState,
  store: AnswerStore,
  attemptId: string,
  left: RefObject<boolean>,
): void {
  const { flags, loaded } = state;
  useEffect(() => {
    if (loaded.current && !left.current) void writeReviewFlags(store, attemptId, flags);
  }, [flags, store, attemptId, loaded, left]);
}
