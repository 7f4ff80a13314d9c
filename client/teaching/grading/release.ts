import type { GradingQueue } from "../../core/service/catalogue/teacher";

export interface Readiness {
  /** Unreleased students whose test is fully marked, on screen or on paper. */
  ready: number;
  /** The other unreleased students. */
  held: number;
}

export function readinessOf(queue: GradingQueue): Readiness {
  const unreleased = queue.rows.filter((r) => !r.released);
  const ready = unreleased.filter((r) => r.status === "graded" || r.status === "offline").length;
  return { ready, held: unreleased.length - ready };
}

export type ReleaseOffer =
  | { kind: "offer"; ready: number; held: number }
  | { kind: "released"; held: number }
  | { kind: "notAllowed" };

/**
 * What the release area offers. Students held at an earlier release can still be released once
 * marked, so the button stays while anything is ready, whatever the first release left behind.
 */
export function releaseOffer(queue: GradingQueue, mayRelease: boolean): ReleaseOffer {
  const { ready, held } = readinessOf(queue);
  if (mayRelease && (ready > 0 || queue.releasedAt === null)) return { kind: "offer", ready, held };
  if (queue.releasedAt !== null) return { kind: "released", held };
  return { kind: "notAllowed" };
}
