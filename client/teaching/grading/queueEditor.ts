import { fail, type Failure, type Result } from "../../core/result";
import type {
  GradeOutcome,
  GradeRequest,
  GradingQueue,
  GradingRow,
} from "../../core/service/catalogue/teacher";

export interface QueueService {
  read(): Promise<Result<GradingQueue>>;
  grade(attemptId: string, request: GradeRequest): Promise<Result<GradeOutcome>>;
}

export interface QueueEditorState {
  /** The queue last shown; null before the first read and after a read that ends access. */
  value: GradingQueue | null;
  /** A read is in flight. */
  reading: boolean;
  /** The failure of the last read, or null once a read succeeds. */
  error: Failure | null;
  /** Attempts with a save in flight. */
  saving: ReadonlySet<string>;
}

// Failures that end what this member may see of the queue: the screen shows the error instead.
const DROPPING = new Set([401, 403, 404]);

/** The newer of each attempt's rows: a read that raced a save never shows older marks. */
export function mergeQueue(shown: GradingQueue | null, read: GradingQueue): GradingQueue {
  if (!shown) return read;
  const byAttempt = new Map(
    shown.rows.filter((r) => r.attemptId !== null).map((r) => [r.attemptId!, r]),
  );
  return {
    ...read,
    rows: read.rows.map((row) => {
      const kept = row.attemptId === null ? undefined : byAttempt.get(row.attemptId);
      return kept && (kept.generation ?? -1) > (row.generation ?? -1) ? kept : row;
    }),
  };
}

function applied(row: GradingRow, request: GradeRequest, outcome: GradeOutcome): GradingRow {
  const feedback = request.feedback.trim();
  const marks = new Map((request.criteria ?? []).map((c) => [c.id, c.awarded]));
  return {
    ...row,
    generation: outcome.generation,
    awarded: outcome.awarded,
    assessedMax: outcome.assessedMax,
    pendingMax: outcome.pendingMax,
    status: outcome.pendingMax === 0 ? "graded" : "pending",
    items: row.items.map((item) =>
      item.index !== request.itemIndex
        ? item
        : {
            ...item,
            awarded: request.awarded,
            status: "teacher",
            feedback: feedback === "" ? null : feedback,
            criteria: item.criteria.map((c) =>
              marks.has(c.id) ? { ...c, awarded: marks.get(c.id)! } : c,
            ),
          },
    ),
  };
}

/**
 * The one owner of a class test's grading queue while a marking screen is open: it reads the
 * queue, guards every save with the attempt's generation and applies the service's answer in
 * place, so no screen shows a save undone by a late read. While no screen is attached, late
 * answers are dropped and saves are refused.
 */
export class QueueEditor {
  private state: QueueEditorState = {
    value: null,
    reading: false,
    error: null,
    saving: new Set(),
  };
  private readonly listeners = new Set<() => void>();
  private readRun = 0;
  // Screens showing this editor; with none, late answers are dropped and saves refused.
  private attached = 0;
  // Generations this editor's own saves produced, per attempt: a card edited before a save of
  // another item of the same student is not in conflict with that save.
  private readonly own = new Map<string, Set<number>>();

  // One editor serves one school's class test, so an attempt id alone keys its saves.
  constructor(private readonly service: QueueService) {}

  getState = (): QueueEditorState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * No saves without a queue or after a failed read. A read in flight does not block: the
   * generation guard already keeps a save and a refresh from undoing each other.
   */
  get blocked(): boolean {
    return this.closed || this.state.value === null || this.state.error !== null;
  }

  private get closed(): boolean {
    return this.attached === 0;
  }

  /** A screen starts showing the editor; the returned function ends that. */
  attach(): () => void {
    this.attached += 1;
    let done = false;
    return () => {
      if (done) return;
      done = true;
      this.attached -= 1;
      // A read started for the screen that closed is not shown to the next one.
      if (this.closed) this.readRun += 1;
    };
  }

  private set(next: Partial<QueueEditorState>): void {
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener();
  }

  reload(): void {
    if (this.closed) return;
    const run = ++this.readRun;
    this.set({ reading: true });
    void this.service.read().then((result) => {
      if (this.closed || run !== this.readRun) return;
      if (result.ok) {
        this.set({
          reading: false,
          error: null,
          value: mergeQueue(this.state.value, result.value),
        });
      } else if (result.error.status !== null && DROPPING.has(result.error.status)) {
        this.set({ reading: false, error: result.error, value: null });
      } else {
        this.set({ reading: false, error: result.error });
      }
    });
  }

  /**
   * The generation to send for a card first edited at `seen`: the current one when every save
   * since was this editor's own, otherwise `seen`, so another teacher's marks are never
   * overwritten unseen.
   */
  expectedFor(attemptId: string, seen: number | null): number | null {
    const row = this.state.value?.rows.find((r) => r.attemptId === attemptId);
    const current = row?.generation ?? null;
    if (seen === null || current === null || current <= seen) return seen;
    const own = this.own.get(attemptId);
    for (let g = seen + 1; g <= current; g += 1) if (!own?.has(g)) return seen;
    return current;
  }

  async save(attemptId: string, request: GradeRequest): Promise<Result<GradeOutcome>> {
    if (this.blocked) return fail("SERVICE_UNAVAILABLE", 503);
    if (this.state.saving.has(attemptId)) return fail("REVISION_CONFLICT", 409);
    const row = this.state.value!.rows.find((r) => r.attemptId === attemptId);
    if (!row) return fail("REVISION_CONFLICT", 409);
    if (row.released) return fail("RESULTS_RELEASED", 409);
    if (row.generation !== request.expectedGeneration) return fail("REVISION_CONFLICT", 409);

    this.set({ saving: new Set(this.state.saving).add(attemptId) });
    let result: Result<GradeOutcome>;
    try {
      result = await this.service.grade(attemptId, request);
    } catch {
      result = fail("INTERNAL_ERROR", null);
    } finally {
      const saving = new Set(this.state.saving);
      saving.delete(attemptId);
      this.set({ saving });
    }
    if (!result.ok || this.closed) return result;
    if (result.value.attemptId !== attemptId) return fail("INTERNAL_ERROR", 502);

    const outcome = result.value;
    let own = this.own.get(attemptId);
    if (!own) this.own.set(attemptId, (own = new Set()));
    own.add(outcome.generation);
    const value = this.state.value;
    const current = value?.rows.find((r) => r.attemptId === attemptId);
    if (value && current && (current.generation ?? -1) <= outcome.generation) {
      this.set({
        value: {
          ...value,
          rows: value.rows.map((r) => (r === current ? applied(r, request, outcome) : r)),
        },
      });
    }
    return result;
  }
}
