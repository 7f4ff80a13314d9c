import { bounded, recordKey } from "../sync/store";
import type { AnswerStore } from "../sync/store";

export const reviewPrefix = "vx.review.";

export interface ReviewFlags {
  flagged: number[];
  visited: number[];
}

export function reviewKey(attemptId: string): string {
  return recordKey(reviewPrefix, attemptId);
}

function indexList(v: unknown): number[] {
  if (!Array.isArray(v)) return [];
  const kept = v.filter((i): i is number => Number.isInteger(i) && (i as number) >= 0);
  return [...new Set(kept)].sort((a, b) => a - b);
}

export function parseReviewFlags(text: string | null): ReviewFlags {
  if (text === null) return { flagged: [], visited: [] };
  try {
    const v = JSON.parse(text) as unknown;
    if (typeof v !== "object" || v === null) return { flagged: [], visited: [] };
    const r = v as Record<string, unknown>;
    return { flagged: indexList(r.flagged), visited: indexList(r.visited) };
  } catch {
    return { flagged: [], visited: [] };
  }
}

export function withIndex(list: readonly number[], index: number): number[] {
  return list.includes(index) ? [...list] : [...list, index].sort((a, b) => a - b);
}

export function toggled(list: readonly number[], index: number): number[] {
  return list.includes(index) ? list.filter((i) => i !== index) : withIndex(list, index);
}

export function mergeFlags(stored: ReviewFlags, local: ReviewFlags): ReviewFlags {
  let flagged = stored.flagged;
  for (const i of local.flagged) flagged = toggled(flagged, i);
  let visited = stored.visited;
  for (const i of local.visited) visited = withIndex(visited, i);
  return { flagged, visited };
}

/** The stored flags; null when the store could not be read (not the same as none stored). */
export async function readReviewFlags(
  store: AnswerStore,
  attemptId: string,
): Promise<ReviewFlags | null> {
  const read = await bounded(() => store.get(reviewKey(attemptId)));
  return read.ok ? parseReviewFlags(read.value) : null;
}

export async function writeReviewFlags(
  store: AnswerStore,
  attemptId: string,
  flags: ReviewFlags,
): Promise<boolean> {
  return (await bounded(() => store.set(reviewKey(attemptId), JSON.stringify(flags)))).ok;
}

export async function removeReviewFlags(store: AnswerStore, attemptId: string): Promise<boolean> {
  return (await bounded(() => store.remove(reviewKey(attemptId)))).ok;
}
