import type { JournalEntry } from "../../core/service/catalogue/student";
import {
  canWrite,
  EMPTY_MEMORY,
  expectedVersion,
  openSops,
  selectedSop,
  shownText,
  type Journal,
} from "./model";

const entry = (
  sopKey: string,
  status: JournalEntry["status"],
  version = 1,
  evidence = "",
): JournalEntry => ({
  id: `${sopKey}-v${version}`,
  trackKey: sopKey.replace(/-sop\d+$/, ""),
  sopKey,
  version,
  evidence,
  practicalAssignmentId: null,
  status,
  reviewReason: null,
  submittedAt: "2026-07-01T05:00:00Z",
  reviewedAt: null,
});

const journal = (entries: JournalEntry[], over: Partial<Journal> = {}): Journal => ({
  classroomId: "cls_12a",
  standard: 12,
  entries,
  completeness: { met: false, total: 0, byTrack: {}, unmet: [] },
  pending: 0,
  signoff: null,
  ...over,
});

const WEB1 = "xii-sop-web-designing-sop1";
const WEB2 = "xii-sop-web-designing-sop2";

describe("the journal editor", () => {
  it.each<[string, JournalEntry[], string | null, string | null]>([
    ["an empty XII journal starts at the first SOP", [], null, WEB1],
    [
      "a pending first SOP moves on to the next without an entry",
      [entry(WEB1, "pending")],
      null,
      WEB2,
    ],
    [
      "an SOP sent back is open but not first while others have no entry",
      [entry(WEB1, "changes_requested")],
      null,
      WEB2,
    ],
    ["the student's pick holds while it is open", [entry(WEB1, "pending")], WEB1, WEB1],
    ["a pick that was accepted meanwhile is dropped", [entry(WEB2, "accepted")], WEB2, WEB1],
    ["a pick that never existed is dropped", [], "xii-sop-css-sop9", WEB1],
  ])("%s", (_, entries, picked, selected) => {
    expect(selectedSop(journal(entries), picked)?.sopKey ?? null).toBe(selected);
  });

  it("falls back to the first open SOP once every open SOP has an entry", () => {
    const all = openSops(journal([])).map((s) => entry(s.sopKey, "pending"));
    all[3] = entry(all[3]!.sopKey, "accepted");
    expect(selectedSop(journal(all), null)?.sopKey).toBe(WEB1);
  });

  it("starts a sent-back entry from its evidence and sends its version", () => {
    const j = journal([
      entry(WEB1, "changes_requested", 2, "Old text"),
      entry(WEB1, "changes_requested", 1, "Older"),
    ]);
    const sop = selectedSop(j, WEB1)!;
    expect(canWrite(j, sop)).toBe(true);
    expect(shownText(j, sop, EMPTY_MEMORY)).toBe("Old text");
    expect(shownText(j, sop, { picked: WEB1, drafts: { [WEB1]: "" } })).toBe("");
    expect(expectedVersion(j, sop)).toBe(2);
    expect(expectedVersion(j, selectedSop(j, WEB2)!)).toBe(0);
  });

  it("treats the highest version as current, wherever it stands in the list", () => {
    const j = journal([
      entry(WEB1, "pending", 3),
      entry(WEB1, "changes_requested", 2, "Sent back"),
    ]);
    const sop = selectedSop(j, WEB1)!;
    expect(canWrite(j, sop)).toBe(false);
    expect(shownText(j, sop, EMPTY_MEMORY)).toBe("");
  });

  it("allows no writing in a signed-off journal", () => {
    const j = journal([entry(WEB1, "changes_requested")], { signoff: { state: "signed" } });
    expect(canWrite(j, selectedSop(j, WEB1))).toBe(false);
  });

  it("offers an SOP outside the reference list while its entry is open", () => {
    const j = journal([entry("lab-extra-sop1", "changes_requested")]);
    expect(openSops(j).at(-1)).toEqual({ trackKey: "lab-extra", sopKey: "lab-extra-sop1" });
    expect(selectedSop(j, "lab-extra-sop1")?.sopKey).toBe("lab-extra-sop1");
  });
});
