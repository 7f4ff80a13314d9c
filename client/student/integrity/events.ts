import { isRecord } from "../../core/json";
import type { LabEventKind } from "../../core/service";
import { recordKey } from "../sync/store";

export type { LabEventKind } from "../../core/service";

export interface LabEvent {
  id: string;
  kind: LabEventKind;
  /** ISO 8601 time from the client's clock. */
  at: string;
}

export interface LabEntry {
  schoolId: string;
  attemptId: string;
  /** The membership that recorded it; absent when the recorder did not know. */
  membershipId?: string;
  event: LabEvent;
}

export const labEventsPrefix = "vx.desktop.lab.";
export const labOutboxKey = "vx.desktop.labOutbox";
// Outbox entries that could not be read as events are moved here rather than sent or lost.
export const labSetAsideKey = "vx.desktop.labOutboxSetAside";

export const deviceLogLimit = 200;
export const outboxLimit = 500;

const kinds: readonly LabEventKind[] = ["entered", "returned", "window_blurred", "left_fullscreen"];
const idPattern = /^lab_[0-9a-f]{32}$/;

export function labLogKey(attemptId: string): string {
  return recordKey(labEventsPrefix, attemptId);
}

export function isLabEventId(value: unknown): value is string {
  return typeof value === "string" && idPattern.test(value);
}

export function isLabEventKind(value: unknown): value is LabEventKind {
  return typeof value === "string" && (kinds as readonly string[]).includes(value);
}

function isTime(value: unknown): value is string {
  return typeof value === "string" && value !== "" && !Number.isNaN(Date.parse(value));
}

export function keepLast<T>(list: T[], limit: number): T[] {
  return list.length > limit ? list.slice(list.length - limit) : list;
}

/**
 * An event as stored, or null when it cannot be one. A missing id is given a new one (the
 * caller must store it before sending, so the same event never travels under two ids).
 */
export function readEvent(
  value: unknown,
  newId: () => string,
): { event: LabEvent; renamed: boolean } | null {
  if (!isRecord(value) || !isLabEventKind(value.kind) || !isTime(value.at)) return null;
  if (value.id === undefined || value.id === null) {
    return { event: { id: newId(), kind: value.kind, at: value.at }, renamed: true };
  }
  if (!isLabEventId(value.id)) return null;
  return { event: { id: value.id, kind: value.kind, at: value.at }, renamed: false };
}

/** The device log of an attempt: unreadable text gives an empty list, unreadable events are skipped. */
export function parseDeviceLog(text: string | null, newId: () => string): LabEvent[] {
  return readDeviceLog(text, newId).events;
}

/**
 * The device log with the events it marks as not yet taken by the outbox (`"unsent": true`):
 * those were recorded while the outbox could not be written, and are offered to it again.
 */
export function readDeviceLog(
  text: string | null,
  newId: () => string,
): { events: LabEvent[]; unsent: LabEvent[] } {
  const empty = { events: [], unsent: [] };
  if (text === null) return empty;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return empty;
  }
  if (!Array.isArray(value)) return empty;
  const events: LabEvent[] = [];
  const unsent: LabEvent[] = [];
  for (const item of value) {
    const read = readEvent(item, newId);
    if (!read) continue;
    events.push(read.event);
    if (isRecord(item) && item.unsent === true) unsent.push(read.event);
  }
  const kept = keepLast(events, deviceLogLimit);
  return { events: kept, unsent: unsent.filter((event) => kept.includes(event)) };
}

export function writeDeviceLog(events: readonly LabEvent[], unsent: readonly LabEvent[]): string {
  const marked = new Set(unsent.map((event) => event.id));
  return JSON.stringify(
    events.map((event) => (marked.has(event.id) ? { ...event, unsent: true } : event)),
  );
}

export function exitsIn(log: readonly LabEvent[]): number {
  return log.filter((event) => event.kind === "left_fullscreen").length;
}
