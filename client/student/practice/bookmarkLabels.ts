import type { KeyValueStore } from "../../core/store";

const MAX_LABEL = 160;
const MAX_ENTRIES = 200;
const KEY_PART = /^[A-Za-z0-9._-]+$/;

/**
 * The store key of a school's labels. The store takes only "vx." keys, and a label belongs to one
 * school's question ids, so each school has its own record; null when the id cannot be a key.
 */
export function labelsKey(schoolId: string): string | null {
  const key = `vx.bookmarkLabels.${schoolId}`;
  return KEY_PART.test(schoolId) && key.length <= 160 ? key : null;
}

/** A stem as a one-line label: white space runs become one space, cut at 160 characters. */
export function labelOf(stem: string): string {
  const line = stem.replace(/\s+/gu, " ").trim();
  // Counted in code points, so a cut never splits a character in two.
  return Array.from(line).slice(0, MAX_LABEL).join("");
}

export type Labels = Readonly<Record<string, string>>;

/** Reads a stored value; anything but a JSON object holding texts reads as no labels. */
export function parseLabels(text: string | null): Labels {
  if (text === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return {};
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const labels: Record<string, string> = {};
  for (const [id, label] of Object.entries(value as Record<string, unknown>)) {
    if (typeof label === "string") labels[id] = label;
  }
  return labels;
}

/** The labels with this one added last; the oldest go once there are more than 200. */
export function withLabel(labels: Labels, questionId: string, stem: string): Labels {
  const label = labelOf(stem);
  if (label === "") return labels;
  const entries = Object.entries(labels).filter(([id]) => id !== questionId);
  entries.push([questionId, label]);
  return Object.fromEntries(entries.slice(-MAX_ENTRIES));
}

// Label reads and writes fail quietly: a missing label only shows the neutral title.
export async function readLabels(store: KeyValueStore, schoolId: string): Promise<Labels> {
  const key = labelsKey(schoolId);
  if (key === null) return {};
  try {
    return parseLabels(await store.get(key));
  } catch {
    return {};
  }
}

export async function rememberLabel(
  store: KeyValueStore,
  schoolId: string,
  questionId: string,
  stem: string,
): Promise<Labels | null> {
  const key = labelsKey(schoolId);
  if (key === null) return null;
  try {
    const next = withLabel(parseLabels(await store.get(key)), questionId, stem);
    await store.set(key, JSON.stringify(next));
    return next;
  } catch {
    return null;
  }
}
