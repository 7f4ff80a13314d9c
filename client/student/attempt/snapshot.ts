import { answersEqual, isAnswered } from "../../shared/model/answers";
import { countedFlags } from "../../shared/model/choiceGroups";
import type { Answer, ChoiceGroup } from "../../shared/model/types";
import type { ConflictSet } from "../sync/conflicts";
import type { NotKeptAnswer } from "../sync/paperMap";
import type { AnswerQueue, FailureKind, SaveStatus } from "../sync/queue";
import { localAnswers, rejectedIndexes, saveStatus, unsentCount } from "../sync/queue";
import type { AttemptView, Receipt } from "../../core/service";

export interface SessionSnapshot {
  view: AttemptView;
  answers: Answer[];
  receipt: Receipt | null;
  conflicts: ConflictSet | null;
  writerGranted: boolean;
  choiceGroups: ChoiceGroup[];
  status: SaveStatus;
  failure: FailureKind | null;
  lastAckAt: string | null;
  closed: boolean;
  /** Refused as closed; the receipt or the closed attempt is still being fetched. */
  closing: boolean;
  rejected: number[];
  /** Each refused answer with the service's reason. */
  refusals: { itemIndex: number; code: string }[];
  /** Answers to questions the paper no longer has (removed, or changed to a new version). */
  notKept: NotKeptAnswer[];
  localPersistenceError: boolean;
  /** The device copy could not be written while answers wait to reach the service. */
  copyMissing: boolean;
  unsaved: number[];
  marked: number[];
  counted: boolean[];
}

export interface SnapshotSource {
  view: AttemptView;
  answers: readonly Answer[];
  receipt: Receipt | null;
  conflicts: ConflictSet | null;
  writerGranted: boolean;
  queue: AnswerQueue;
  marked: ReadonlySet<number>;
  persistenceError: boolean;
  pointerPersistenceError: boolean;
  refusalCodes: ReadonlyMap<number, string>;
  notKept: readonly NotKeptAnswer[];
  grantToPersist: unknown;
  earlierSavesFenced: boolean;
  readonly isClassTest: boolean;
  readonly inProgress: boolean;
  readonly closing: boolean;
  /** The service's clock now, as this session judges it. */
  serverNow(): number;
}

// Saved is shown only when it is true: a refused answer, an answer whose question left the paper,
// a device copy that could not be written or an earlier save that may still land keeps the
// status at unsaved even when the queue is empty.
export function sessionStatus(s: SnapshotSource): SaveStatus {
  if (s.conflicts || (s.isClassTest && s.inProgress && !s.writerGranted)) return "blocked";
  const status = saveStatus(s.queue);
  const doubtful =
    s.queue.rejected.size > 0 ||
    s.notKept.length > 0 ||
    s.persistenceError ||
    !s.earlierSavesFenced;
  if (status === "saved" && s.inProgress && doubtful) return "unsaved";
  return status;
}

export function buildSnapshot(s: SnapshotSource): SessionSnapshot {
  const attempt = s.view.attempt;
  const local = localAnswers(s.queue);
  const unsaved = [...local.entries()]
    .filter(([i, a]) => s.inProgress || !answersEqual(a, attempt.answers[i] ?? null))
    .map(([i]) => i)
    .sort((a, b) => a - b);
  const marked = [...s.marked].sort((a, b) => a - b);
  return {
    // Stamped with the service's time now, not that of the read it came from: a view read long
    // ago would otherwise tell whoever reads it that more time is left than there is.
    view: { ...s.view, serverTime: new Date(s.serverNow()).toISOString() },
    // A copy: the session changes its list in place, and screens memoise on the list.
    answers: s.answers.slice(),
    receipt: s.receipt,
    conflicts: s.conflicts,
    writerGranted: s.writerGranted,
    choiceGroups: attempt.choiceGroups,
    status: sessionStatus(s),
    failure: s.queue.failure,
    lastAckAt: s.queue.lastAckAt,
    closed: !s.inProgress,
    closing: s.closing,
    rejected: rejectedIndexes(s.queue),
    refusals: rejectedIndexes(s.queue).map((itemIndex) => ({
      itemIndex,
      code: s.refusalCodes.get(itemIndex) ?? "ANSWER_INVALID",
    })),
    notKept: [...s.notKept],
    localPersistenceError:
      s.persistenceError || s.pointerPersistenceError || s.grantToPersist !== null,
    copyMissing: s.persistenceError && s.inProgress && unsentCount(s.queue) > 0,
    unsaved,
    marked,
    counted: countedFlags(
      attempt.choiceGroups,
      attempt.items.length,
      (i) => isAnswered(s.answers[i]),
      marked,
    ),
  };
}
