import type { ApiSlice } from "../../../core/service";
import type { KeyValueStore } from "../../../core/store";
import { labelOf, readLabels, rememberLabel, type Labels } from "../bookmarkLabels";

export interface BookmarkEntry {
  questionId: string;
  /** The service's own stem of the question, when it sent one. */
  stem: string | null;
}

export interface BookmarkSnapshot {
  entries: readonly BookmarkEntry[];
  ids: ReadonlySet<string>;
  labels: Labels;
  /** The list is known and may be changed. */
  ready: boolean;
  /** A read or a change is under way. */
  busy: boolean;
  /** True until the first read has answered. */
  loading: boolean;
  /** The failure of the last read or change; a null code means no answer came. */
  error: { code: string | null } | null;
}

export type BookmarkOps = ApiSlice<{ bookmarks: "list" | "set" }>["bookmarks"];

function stemOf(question: unknown): string | null {
  if (typeof question !== "object" || question === null) return null;
  const stem = (question as { stem?: unknown }).stem;
  return typeof stem === "string" && stem.trim() !== "" ? stem : null;
}

function entriesOf(items: readonly { questionId: string; question: unknown }[]): BookmarkEntry[] {
  return items
    .filter((i) => typeof i.questionId === "string")
    .map((i) => ({ questionId: i.questionId, stem: stemOf(i.question) }));
}

const EMPTY: BookmarkSnapshot = {
  entries: [],
  ids: new Set(),
  labels: {},
  ready: false,
  busy: false,
  loading: true,
  error: null,
};

/**
 * One school's bookmarks for the screens that show them: read once on start, changed one at a
 * time, read again after a failed change. Answers that come after `close` are dropped.
 */
export class BookmarkState {
  private snap: BookmarkSnapshot = EMPTY;
  private readonly listeners = new Set<() => void>();
  private started = false;
  private closed = false;
  private generation = 0;

  constructor(
    private readonly ops: BookmarkOps,
    private readonly store: KeyValueStore,
    private readonly schoolId: string,
  ) {}

  snapshot = (): BookmarkSnapshot => this.snap;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<BookmarkSnapshot>): void {
    if (this.closed) return;
    this.snap = { ...this.snap, ...change };
    for (const l of this.listeners) l();
  }

  private adopt(items: readonly { questionId: string; question: unknown }[]): void {
    const entries = entriesOf(items);
    this.update({ entries, ids: new Set(entries.map((e) => e.questionId)) });
  }

  /** Reads the list unless it was read already; the screens call it when they appear. */
  start(): void {
    if (this.started) return;
    this.started = true;
    void this.reload();
  }

  async reload(): Promise<void> {
    if (this.closed) return;
    const run = ++this.generation;
    this.update({ busy: true, error: null });
    const [read, labels] = await Promise.all([
      this.ops.list(this.schoolId),
      readLabels(this.store, this.schoolId),
    ]);
    if (run !== this.generation) return;
    if (read.ok) this.adopt(read.value.items);
    this.update({
      labels,
      busy: false,
      loading: false,
      ready: read.ok,
      error: read.ok ? null : { code: read.error.code },
    });
  }

  /**
   * Bookmarks or unbookmarks a question; only while the list is known and nothing else runs.
   * A newly bookmarked question's stem is kept as its label on this device.
   */
  async toggle(questionId: string, stem?: string): Promise<boolean> {
    const s = this.snap;
    if (this.closed || !s.ready || s.busy) return false;
    const run = ++this.generation;
    const bookmarked = !s.ids.has(questionId);
    this.update({ busy: true, error: null });
    const res = await this.ops.set(this.schoolId, questionId, bookmarked);
    if (run !== this.generation) return false;
    if (!res.ok) {
      this.update({ busy: false, ready: false, error: { code: res.error.code } });
      return false;
    }
    this.adopt(res.value.items);
    if (bookmarked && stem !== undefined && labelOf(stem) !== "") {
      const labels = await rememberLabel(this.store, this.schoolId, questionId, stem);
      if (labels) this.update({ labels });
    }
    this.update({ busy: false });
    return true;
  }

  close(): void {
    this.closed = true;
    this.generation += 1;
    this.listeners.clear();
  }
}
