import type { Failure, Result } from "../../core/result";
import type { AcademicYear } from "../../core/service/catalogue/records";
import type {
  RolloverCommit,
  RolloverPlan,
  RolloverPreview,
  RolloverResult,
} from "../../core/service/catalogue/workspace";

export interface RolloverOps {
  preview(plan: RolloverPlan): Promise<Result<RolloverPreview>>;
  commit(request: RolloverCommit): Promise<Result<RolloverResult>>;
  newKey(): string;
}

export interface RolloverView {
  fromYearId: string;
  toYearId: string;
  /** Target class by class of the from-year; unmapped classes are absent. */
  mappings: Readonly<Record<string, string>>;
  operationKey: string;
  busy: "preview" | "commit" | "check" | null;
  /** The last preview and the exact plan that produced it. */
  preview: { plan: RolloverPlan; value: RolloverPreview } | null;
  error: Failure | null;
  committed: RolloverResult | null;
  /**
   * The last commit's outcome is unknown: it may have been applied. The plan and key stay as
   * they are until the same commit is sent again or a check finds nothing was committed.
   */
  locked: boolean;
  /** A check while locked found that the school changed since the preview. */
  changedSinceCommit: boolean;
}

/**
 * The years the form starts with: the current year (else the first), and the earliest planned
 * year that starts after it (else the earliest later year of any kind, else the same year).
 */
export function rolloverDefaults(
  years: readonly AcademicYear[],
): { fromYearId: string; toYearId: string } | null {
  const from = years.find((y) => y.status === "current") ?? years[0];
  if (!from) return null;
  const later = years
    .filter((y) => y.startsOn > from.startsOn)
    .sort((a, b) => a.startsOn.localeCompare(b.startsOn));
  const to = later.find((y) => y.status === "planned") ?? later[0] ?? from;
  return { fromYearId: from.id, toYearId: to.id };
}

/** Whether the two years can be rolled over at all: different, the new one starting later. */
export function yearsInOrder(
  years: readonly AcademicYear[],
  fromYearId: string,
  toYearId: string,
): boolean {
  const from = years.find((y) => y.id === fromYearId);
  const to = years.find((y) => y.id === toYearId);
  return from !== undefined && to !== undefined && to.startsOn > from.startsOn;
}

export function canCommit(view: RolloverView): boolean {
  return (
    view.busy === null &&
    view.preview !== null &&
    view.preview.value.conflicts.length === 0 &&
    (view.preview.value.openWork ?? []).length === 0 &&
    view.committed === null
  );
}

// No answer at all, or a server failure: the commit may or may not have been applied.
function outcomeUnknown(error: Failure): boolean {
  return (
    error.code === null ||
    error.code === "OUTCOME_UNKNOWN" ||
    (error.status !== null && error.status >= 500)
  );
}

/**
 * The rollover panel's rules, apart from the screen. Every change of the years or the mapping
 * discards the preview and takes a fresh operation key, and makes any answer still on its way be
 * ignored; nothing changes while a commit is in flight or its outcome is unknown. A failed
 * commit keeps the plan and the key, so pressing it again repeats the same operation.
 */
export class RolloverController {
  private view: RolloverView;
  private epoch = 0;
  private readonly listeners = new Set<() => void>();
  private closed = false;

  constructor(
    private readonly ops: RolloverOps,
    private years: readonly AcademicYear[],
  ) {
    const start = rolloverDefaults(years) ?? { fromYearId: "", toYearId: "" };
    this.view = {
      ...start,
      mappings: {},
      operationKey: ops.newKey(),
      busy: null,
      preview: null,
      error: null,
      committed: null,
      locked: false,
      changedSinceCommit: false,
    };
  }

  readonly get = (): RolloverView => this.view;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Answers that arrive after this are dropped. */
  close(): void {
    this.closed = true;
  }

  setYears(years: readonly AcademicYear[]): void {
    this.years = years;
  }

  get frozen(): boolean {
    return this.view.busy === "commit" || this.view.locked;
  }

  canPreview(): boolean {
    const v = this.view;
    return v.busy === null && !v.locked && yearsInOrder(this.years, v.fromYearId, v.toYearId);
  }

  setFrom(fromYearId: string): boolean {
    return this.change({ fromYearId, mappings: {} });
  }

  setTo(toYearId: string): boolean {
    return this.change({ toYearId, mappings: {} });
  }

  setMapping(fromClassroomId: string, toClassroomId: string | null): boolean {
    const mappings = { ...this.view.mappings };
    if (toClassroomId === null) delete mappings[fromClassroomId];
    else mappings[fromClassroomId] = toClassroomId;
    return this.change({ mappings });
  }

  plan(): RolloverPlan {
    const v = this.view;
    return {
      fromYearId: v.fromYearId,
      toYearId: v.toYearId,
      mappings: Object.keys(v.mappings)
        .sort()
        .map((fromClassroomId) => ({
          fromClassroomId,
          toClassroomId: v.mappings[fromClassroomId]!,
        })),
      exceptions: [],
    };
  }

  async preview(): Promise<void> {
    if (!this.canPreview()) return;
    const epoch = this.epoch;
    const plan = this.plan();
    this.set({ busy: "preview", error: null });
    const result = await this.settle(this.ops.preview(plan));
    if (this.closed || epoch !== this.epoch) return;
    this.set(
      result.ok
        ? { busy: null, preview: { plan, value: result.value } }
        : { busy: null, error: result.error },
    );
  }

  async commit(): Promise<void> {
    const v = this.view;
    if (!canCommit(v) || v.preview === null) return;
    const request: RolloverCommit = {
      ...v.preview.plan,
      operationKey: v.operationKey,
      planHash: v.preview.value.planHash,
    };
    this.set({ busy: "commit", error: null, changedSinceCommit: false });
    const result = await this.settle(this.ops.commit(request));
    if (this.closed) return;
    if (result.ok) {
      this.set({ busy: null, locked: false, committed: result.value });
    } else if (outcomeUnknown(result.error)) {
      this.set({ busy: null, locked: true, error: result.error });
    } else if (result.error.code === "REVISION_CONFLICT") {
      // The school moved past this preview: it must be looked at again, under a new key.
      this.epoch += 1;
      this.set({
        busy: null,
        locked: false,
        error: result.error,
        preview: null,
        operationKey: this.ops.newKey(),
      });
    } else {
      this.set({ busy: null, locked: false, error: result.error });
    }
  }

  /**
   * While the outcome is unknown: previews the kept plan again. The same plan hash means the
   * school is as it was before the commit, so nothing was committed and the plan unlocks.
   */
  async check(): Promise<void> {
    const v = this.view;
    if (!v.locked || v.busy !== null || v.preview === null) return;
    const kept = v.preview;
    this.set({ busy: "check" });
    const result = await this.settle(this.ops.preview(kept.plan));
    if (this.closed) return;
    if (!result.ok) {
      this.set({ busy: null, error: result.error });
    } else if (result.value.planHash === kept.value.planHash) {
      this.set({ busy: null, locked: false, error: null, changedSinceCommit: false });
    } else {
      this.set({ busy: null, changedSinceCommit: true });
    }
  }

  private change(next: Partial<RolloverView>): boolean {
    if (this.frozen) return false;
    this.epoch += 1;
    this.set({
      ...next,
      busy: null,
      preview: null,
      error: null,
      committed: null,
      changedSinceCommit: false,
      operationKey: this.ops.newKey(),
    });
    return true;
  }

  private async settle<T>(pending: Promise<Result<T>>): Promise<Result<T>> {
    try {
      return await pending;
    } catch {
      return { ok: false, error: { code: "INTERNAL_ERROR", status: null } };
    }
  }

  private set(next: Partial<RolloverView>): void {
    this.view = { ...this.view, ...next };
    for (const listener of this.listeners) listener();
  }
}
