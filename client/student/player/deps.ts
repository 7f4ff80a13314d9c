import type { Connectivity } from "../../core/boot/appDeps";
import type { Api } from "../../core/service";
import type { AnswerStore } from "../sync/store";

import type { LabMonitorState } from "../integrity/monitor";
import type { AttemptGateway } from "../sync/gateway";

/** What the integrity monitor tells the player: the monitor's own state, every field of it. */
export type { LabMonitorState };

/**
 * The part of the integrity monitor the player drives: one per player, entered once the session
 * is open and exited when the player is left or the attempt closes.
 */
export interface PlayerLabMonitor {
  subscribe(listener: (state: LabMonitorState) => void): () => void;
  /** A failed start answers `false`, a failed `Result` or rejects; the player then shows an internal error. */
  enter(schoolId: string, attemptId: string): Promise<unknown>;
  resume(): unknown;
  exit(): unknown;
}

/** The monitor as the container makes it: `enter` also names the membership its events belong to. */
export interface MemberLabMonitor extends Omit<PlayerLabMonitor, "enter"> {
  enter(schoolId: string, attemptId: string, membershipId?: string): Promise<unknown>;
}

/** The board-rehearsal operations; absent where the service offers none. */
export type RehearsalOps = Api["rehearsal"];

/** What the test player and the receipt need, all of it replaceable in tests. */
export interface PlayerDeps {
  attempts: AttemptGateway;
  rehearsal?: RehearsalOps;
  /** The student's view of one class test; read for `boardRehearsal`. */
  myAssignment?: Api["student"]["myAssignment"];
  store: AnswerStore;
  now: () => number;
  connectivity: Pick<Connectivity, "isOnline" | "subscribe">;
  /** Makes the integrity monitor of one player; without it no monitor runs. */
  labMonitor?: (attemptId: string) => PlayerLabMonitor;
  schoolId: string;
  membershipId: string | null;
  /** The sign-in the test's paper is kept for, to go on offline after a restart; none: not kept. */
  paperOwner?: () => Promise<string | null>;
}

/** A monitor's `enter` outcome counts as failed when it says so in any of the usual ways. */
export function enterFailed(outcome: unknown): boolean {
  if (outcome === false) return true;
  return (
    typeof outcome === "object" && outcome !== null && (outcome as { ok?: unknown }).ok === false
  );
}
