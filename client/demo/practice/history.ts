import { json, refusal, type DemoReply } from "../http";
import type { AttemptRecord } from "../../core/service";

export interface HistoryQuery {
  purpose: "practice" | "assignment" | null;
  state: "in_progress" | "closed" | null;
  limit: number | null;
  after: string | null;
}

/** Reads the list query; null names the field that is not valid. */
export function readHistoryQuery(query: URLSearchParams): HistoryQuery | string {
  const purpose = query.get("purpose");
  if (purpose !== null && purpose !== "practice" && purpose !== "assignment") return "purpose";
  const state = query.get("state");
  if (state !== null && state !== "in_progress" && state !== "closed") return "state";
  const limitText = query.get("limit");
  let limit: number | null = null;
  if (limitText !== null) {
    if (!/^\d{1,3}$/.test(limitText) || Number(limitText) < 1 || Number(limitText) > 100)
      return "limit";
    limit = Number(limitText);
  }
  const after = query.get("after");
  if (after !== null && Number.isNaN(Date.parse(after))) return "after";
  return { purpose, state, limit, after };
}

// Closed attempts line up by when they closed, the rest by when they started; newest first.
const timeOf = (a: AttemptRecord): number => Date.parse(a.closedAt ?? a.startedAt ?? "");

/**
 * One page of a student's attempts. The cursor is the time of the last attempt on the page and
 * the next page starts at that time, so attempts that closed at the same instant are never
 * skipped; the price is that the boundary attempt comes again, which readers drop.
 */
export function historyPage(
  attempts: readonly AttemptRecord[],
  query: HistoryQuery,
  serverTime: string,
): DemoReply {
  const matching = attempts
    .filter((a) => query.purpose === null || a.purpose === query.purpose)
    .filter(
      (a) =>
        query.state === null ||
        (query.state === "in_progress" ? a.state === "in_progress" : a.state !== "in_progress"),
    )
    .sort((a, b) => timeOf(b) - timeOf(a) || (a.id < b.id ? 1 : a.id > b.id ? -1 : 0));
  let from = matching;
  if (query.after !== null) {
    const cursor = Date.parse(query.after);
    from = matching.filter((a) => timeOf(a) <= cursor);
  }
  const limit = query.limit ?? from.length;
  let page = from.slice(0, limit);
  // A page made only of attempts at the cursor's instant would never move on.
  if (
    query.after !== null &&
    page.length === limit &&
    page.every((a) => timeOf(a) === Date.parse(query.after!))
  ) {
    page = from.filter((a) => timeOf(a) < Date.parse(query.after!)).slice(0, limit);
  }
  const more = from.length > page.length && page.length > 0;
  const last = page.at(-1);
  return json(200, {
    attempts: page,
    nextAfter: more && last ? new Date(timeOf(last)).toISOString() : null,
    serverTime,
  });
}

export function badQuery(field: string): DemoReply {
  return refusal(400, "VALIDATION_FAILED", [field]);
}
