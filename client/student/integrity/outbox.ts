import { isRecord } from "../../core/json";
import type { Result } from "../../core/result";
import type { ApiSlice } from "../../core/service";
import {
  keepLast,
  labOutboxKey,
  labSetAsideKey,
  outboxLimit,
  readEvent,
  type LabEntry,
} from "./events";
import { createLock } from "./lock";
import { storeCalls, type LabStore } from "./storage";

export type LabEventsApi = ApiSlice<{ labEvents: "record" }>["labEvents"];

/** What callers hand to `add`; anything that does not read as an event is set aside. */
export interface LabEntryInput {
  schoolId: string;
  attemptId: string;
  membershipId?: string;
  event: { id: string; kind: string; at: string };
}

export interface LabEventOutboxDeps {
  labEvents: LabEventsApi;
  store: LabStore;
  now: () => number;
  newId: () => string;
  storeTimeoutMs?: number;
  storeAttempts?: number;
}

export interface LabFlushReport {
  /** Events the service acknowledged and that are gone from the device. */
  delivered: number;
  /** Events removed unsent: refused for good by the service. */
  dropped: number;
  /** A store call failed after its retries; whatever it concerned is still pending. */
  storeFailed: boolean;
}

export interface LabEventOutbox {
  /** Appends after the stored entries, keeping the last 500; rejects when they could not be stored. */
  add(entries: readonly LabEntryInput[]): Promise<void>;
  /**
   * How many entries wait on this device (given a membership, those that would go out under it);
   * rejects when the store cannot tell.
   */
  pending(membershipId?: string | null): Promise<number>;
  /**
   * Starts a delivery pass unless one runs and answers the running one; never rejects. `now`
   * does not wait out the backoff (someone is signing out and asked for it).
   */
  flush(options?: { now?: boolean }): Promise<void>;
  /** The same pass as `flush`, answering what it did. */
  deliver(options?: { now?: boolean }): Promise<LabFlushReport>;
  /**
   * Who is signed in now. Entries recorded under another membership stay on the device until
   * their own membership signs in again; entries recorded without one go with any.
   */
  setMember(membershipId: string | null): void;
  /**
   * Follows whether events are being kept because the service could not be reached (no answer,
   * busy or at fault), until a batch goes through or nothing waits; returns an unsubscribe.
   */
  subscribe(listener: (unreachable: boolean) => void): () => void;
}

export const LAB_OUTBOX_STORE_FAILED = "LAB_OUTBOX_STORE_FAILED";
export const batchLimit = 50;
export const firstBackoffMs = 2000;
export const maxBackoffMs = 300000;
const setAsideLimit = 100;
// Kept through any run of outages, but not for ever: a note older than this, on this computer's
// clock, is no use to the school any more. A clock set back keeps notes longer, never shorter.
export const maxEventAgeMs = 14 * 24 * 3600000;

interface OutboxRecord {
  items: LabEntry[];
  /** Failures in a row that may pass (no answer, busy, a fault of the service's); they set the backoff. */
  failures: number;
  nextAt: number;
}

interface Loaded {
  record: OutboxRecord;
  /** Damaged values found while reading, to be set aside by the next save. */
  aside: unknown[];
  /** The record as read differs from what the store holds (ids given, damage removed). */
  changed: boolean;
}

// "retry": no answer at all, the service busy or at fault. The batch waits out the backoff and is
// kept, however long that lasts: only a refusal of the events themselves drops them.
type Outcome = "delivered" | "refused" | "retry" | "held";

export function backoffMs(failures: number): number {
  return Math.min(firstBackoffMs * 2 ** (failures - 1), maxBackoffMs);
}

function isFilled(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

function readEntry(
  value: unknown,
  newId: () => string,
): { entry: LabEntry; renamed: boolean } | null {
  if (!isRecord(value) || !isFilled(value.schoolId) || !isFilled(value.attemptId)) return null;
  const membershipId = value.membershipId;
  if (membershipId !== undefined && membershipId !== null && !isFilled(membershipId)) return null;
  const read = readEvent(value.event, newId);
  if (!read) return null;
  const entry: LabEntry = {
    schoolId: value.schoolId,
    attemptId: value.attemptId,
    event: read.event,
  };
  if (isFilled(membershipId)) entry.membershipId = membershipId;
  return { entry, renamed: read.renamed };
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

function parseRecord(text: string | null, newId: () => string): Loaded {
  const empty: OutboxRecord = { items: [], failures: 0, nextAt: 0 };
  if (text === null) return { record: empty, aside: [], changed: false };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { record: empty, aside: [text], changed: true };
  }
  if (!isRecord(value) || !Array.isArray(value.items)) {
    return { record: empty, aside: [value], changed: true };
  }
  const items: LabEntry[] = [];
  const aside: unknown[] = [];
  let changed = false;
  for (const item of value.items) {
    const read = readEntry(item, newId);
    if (read) {
      items.push(read.entry);
      changed ||= read.renamed;
    } else {
      aside.push(item);
      changed = true;
    }
  }
  return {
    record: { items, failures: count(value.failures), nextAt: count(value.nextAt) },
    aside,
    changed,
  };
}

// Refusals that say nothing about the events: the session ended (or the app must update), so
// the batch waits for the same member to come back instead of counting towards its drop.
function sessionEnded(code: string | null, status: number | null): boolean {
  return (
    status === 401 || status === 426 || code === "UNAUTHENTICATED" || code === "ACCOUNT_INACTIVE"
  );
}

function classify(result: Result<unknown>): Outcome {
  if (result.ok) return "delivered";
  const { code, status } = result.error;
  if (sessionEnded(code, status)) return "held";
  if (status === null) return "retry";
  if (status === 408 || status === 429 || status >= 500) return "retry";
  return "refused";
}

function tooOld(entry: LabEntry, now: number): boolean {
  const at = Date.parse(entry.event.at);
  return Number.isFinite(at) && now - at > maxEventAgeMs;
}

export function createLabEventOutbox(deps: LabEventOutboxDeps): LabEventOutbox {
  const calls = storeCalls(deps.store, deps.storeTimeoutMs, deps.storeAttempts);
  const lock = createLock();
  let member: string | null = null;
  let running: Promise<LabFlushReport> | null = null;
  let unreachable = false;
  const listeners = new Set<(unreachable: boolean) => void>();
  const setUnreachable = (value: boolean) => {
    if (unreachable === value) return;
    unreachable = value;
    for (const l of [...listeners]) l(value);
  };

  // Bounded by age as well as by count (the last 500).
  function bounded(items: LabEntry[]): LabEntry[] {
    const now = deps.now();
    return keepLast(
      items.filter((entry) => !tooOld(entry, now)),
      outboxLimit,
    );
  }

  async function load(): Promise<Loaded | null> {
    const read = await calls.read(labOutboxKey);
    return read.ok ? parseRecord(read.value, deps.newId) : null;
  }

  async function setAside(values: unknown[]): Promise<boolean> {
    if (values.length === 0) return true;
    const read = await calls.read(labSetAsideKey);
    if (!read.ok) return false;
    let kept: unknown[] = [];
    try {
      const parsed: unknown = read.value === null ? [] : JSON.parse(read.value);
      if (Array.isArray(parsed)) kept = parsed;
    } catch {
      kept = [read.value];
    }
    return calls.write(
      labSetAsideKey,
      JSON.stringify(keepLast([...kept, ...values], setAsideLimit)),
    );
  }

  // Damage is moved aside before the record that no longer holds it is written, so nothing
  // read from the store is ever dropped unseen.
  async function save(loaded: Loaded, record: OutboxRecord): Promise<boolean> {
    if (!(await setAside(loaded.aside))) return false;
    return calls.write(labOutboxKey, JSON.stringify(record));
  }

  function deliverable(entry: LabEntry): boolean {
    return entry.membershipId === undefined || entry.membershipId === member;
  }

  function sameBatch(first: LabEntry) {
    return (entry: LabEntry) =>
      entry.schoolId === first.schoolId &&
      entry.attemptId === first.attemptId &&
      entry.membershipId === first.membershipId;
  }

  // A wait far longer than any backoff means the clock was set back; it must not stall delivery.
  function backingOff(record: OutboxRecord): boolean {
    const now = deps.now();
    return now < record.nextAt && record.nextAt - now <= maxBackoffMs;
  }

  function nextBatch(now: boolean): Promise<LabEntry[] | null | "store_failed"> {
    return lock.run(async () => {
      const loaded = await load();
      if (!loaded) return "store_failed";
      const items = bounded(loaded.record.items);
      if (items.length !== loaded.record.items.length) {
        loaded.record = { ...loaded.record, items };
        loaded.changed = true;
      }
      // Ids given while reading must be stored before they travel, or a retry would send the
      // same event under another id.
      if (loaded.changed && !(await save(loaded, loaded.record))) return "store_failed";
      const { record } = loaded;
      const first = record.items.find(deliverable);
      if (!first) setUnreachable(false);
      if (!first || (!now && backingOff(record))) return null;
      return record.items.filter(sameBatch(first)).slice(0, batchLimit);
    });
  }

  async function send(batch: LabEntry[]): Promise<Outcome> {
    const first = batch[0]!;
    const events = batch.map(({ event }) => ({
      clientEventId: event.id,
      kind: event.kind,
      occurredAt: event.at,
    }));
    try {
      return classify(await deps.labEvents.record(first.schoolId, first.attemptId, events));
    } catch {
      return "retry";
    }
  }

  function settle(
    batch: LabEntry[],
    outcome: Outcome,
  ): Promise<"removed" | "dropped" | "waiting" | "store_failed"> {
    return lock.run(async () => {
      const loaded = await load();
      if (!loaded) return "store_failed";
      const { record } = loaded;
      if (outcome === "retry") {
        const failures = record.failures + 1;
        const waiting = { ...record, failures, nextAt: deps.now() + backoffMs(failures) };
        return (await save(loaded, waiting)) ? "waiting" : "store_failed";
      }
      const verdict = outcome === "delivered" ? "removed" : "dropped";
      const ids = new Set(batch.map((entry) => entry.event.id));
      const rest = {
        items: record.items.filter((entry) => !ids.has(entry.event.id)),
        failures: 0,
        nextAt: 0,
      };
      return (await save(loaded, rest)) ? verdict : "store_failed";
    });
  }

  async function pass(now: boolean): Promise<LabFlushReport> {
    const report: LabFlushReport = { delivered: 0, dropped: 0, storeFailed: false };
    for (;;) {
      const batch = await nextBatch(now);
      if (batch === "store_failed") return { ...report, storeFailed: true };
      if (batch === null || batch.length === 0) return report;
      const outcome = await send(batch);
      if (outcome === "held") {
        // Only whoever signs in next may say whose events go out.
        if (batch[0]!.membershipId !== undefined) member = null;
        return report;
      }
      const settled = await settle(batch, outcome);
      if (settled === "store_failed") return { ...report, storeFailed: true };
      setUnreachable(settled === "waiting");
      if (settled === "waiting") return report;
      if (settled === "removed") report.delivered += batch.length;
      else report.dropped += batch.length;
    }
  }

  function deliver(options: { now?: boolean } = {}): Promise<LabFlushReport> {
    if (running) return running;
    const current = pass(options.now ?? false)
      .catch((): LabFlushReport => ({ delivered: 0, dropped: 0, storeFailed: true }))
      .finally(() => {
        if (running === current) running = null;
      });
    running = current;
    return current;
  }

  return {
    add(entries) {
      return lock.run(async () => {
        const loaded = await load();
        if (!loaded) throw new Error(LAB_OUTBOX_STORE_FAILED);
        const items = [...loaded.record.items];
        const aside = [...loaded.aside];
        const held = new Set(items.map((entry) => entry.event.id));
        for (const input of entries) {
          const read = readEntry(input, deps.newId);
          // The monitor offers again what it could not confirm was queued; one copy is enough.
          if (read && !held.has(read.entry.event.id)) items.push(read.entry);
          else if (!read) aside.push(input);
        }
        const record = { ...loaded.record, items: bounded(items) };
        if (!(await save({ ...loaded, aside }, record))) throw new Error(LAB_OUTBOX_STORE_FAILED);
      });
    },
    pending(membershipId) {
      return lock.run(async () => {
        const loaded = await load();
        if (!loaded) throw new Error(LAB_OUTBOX_STORE_FAILED);
        const { items } = loaded.record;
        if (membershipId === undefined) return items.length;
        return items.filter((e) => e.membershipId === undefined || e.membershipId === membershipId)
          .length;
      });
    },
    async flush(options) {
      await deliver(options);
    },
    deliver,
    setMember(membershipId) {
      member = membershipId;
    },
    subscribe(listener) {
      listeners.add(listener);
      listener(unreachable);
      return () => listeners.delete(listener);
    },
  };
}
