import type { Id, QuestionListEntry, QuestionPage } from "../../core/service";
import { ok, type Result } from "../../core/result";

export type BankFilter = "all" | "review" | "draft" | "published";

export const bankFilters: readonly BankFilter[] = ["all", "review", "draft", "published"];

const stateOf: Record<Exclude<BankFilter, "all">, QuestionListEntry["latestState"]> = {
  review: "in_review",
  draft: "draft",
  published: "published",
};

export function keptBy(filter: BankFilter, entry: QuestionListEntry): boolean {
  return filter === "all" || entry.latestState === stateOf[filter];
}

/** How many questions each filter keeps, before any search. */
export function filterCounts(entries: readonly QuestionListEntry[]): Record<BankFilter, number> {
  const counts: Record<BankFilter, number> = { all: 0, review: 0, draft: 0, published: 0 };
  for (const e of entries) {
    counts.all += 1;
    if (e.latestState === "in_review") counts.review += 1;
    else if (e.latestState === "draft") counts.draft += 1;
    else if (e.latestState === "published") counts.published += 1;
  }
  return counts;
}

export interface SearchableEntry {
  entry: QuestionListEntry;
  // The stem and the type's label, lower-cased once rather than at every keystroke.
  texts: [string, string];
}

/** Prepares the entries for searching in one language. */
export function searchable(
  entries: readonly QuestionListEntry[],
  typeLabel: (type: QuestionListEntry["type"]) => string,
  locale?: string,
): SearchableEntry[] {
  const lower = (value: string) => (locale ? value.toLocaleLowerCase(locale) : value.toLowerCase());
  const labels = new Map<string, string>();
  return entries.map((entry) => {
    let label = labels.get(entry.type);
    if (label === undefined) {
      label = lower(typeLabel(entry.type));
      labels.set(entry.type, label);
    }
    return { entry, texts: [lower(entry.stem), label] };
  });
}

/** The entries a filter and search keep; the search looks at the stem and the type's label. */
export function visibleEntries(
  entries: readonly SearchableEntry[],
  filter: BankFilter,
  query: string,
  locale?: string,
): QuestionListEntry[] {
  const needle = locale ? query.trim().toLocaleLowerCase(locale) : query.trim().toLowerCase();
  const out: QuestionListEntry[] = [];
  for (const { entry, texts } of entries) {
    if (!keptBy(filter, entry)) continue;
    if (needle === "" || texts[0].includes(needle) || texts[1].includes(needle)) out.push(entry);
  }
  return out;
}

// A runaway cursor must not keep the screen loading for ever.
export const MAX_PAGES = 200;

/**
 * The whole bank: the list as the service pages it, followed until it names no next page. A
 * repeated cursor or too many pages ends the walk with what was read.
 */
export async function readWholeBank(
  page: (after: string | null) => Promise<Result<QuestionPage>>,
): Promise<Result<QuestionListEntry[]>> {
  const entries: QuestionListEntry[] = [];
  const seen = new Set<Id>();
  const cursors = new Set<string>();
  let after: string | null = null;
  for (let n = 0; n < MAX_PAGES; n += 1) {
    const result = await page(after);
    if (!result.ok) return result;
    for (const e of result.value.questions ?? []) {
      if (!seen.has(e.questionId)) {
        seen.add(e.questionId);
        entries.push(e);
      }
    }
    const next = result.value.nextAfter ?? null;
    if (next === null || cursors.has(next)) break;
    cursors.add(next);
    after = next;
  }
  return ok(entries);
}
