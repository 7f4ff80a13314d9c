import { slugToWords } from "../chapterLabels";

// The syllabus's practical journal: the tracks of each standard and their number of SOPs.
export const JOURNAL_REFERENCE: Readonly<Record<11 | 12, readonly (readonly [string, number])[]>> =
  {
    11: [
      ["xi-sop-daily-computing", 4],
      ["xi-sop-web-designing", 4],
      ["xi-sop-client-side-scripting", 4],
      ["xi-sop-accounting-package", 2],
      ["xi-sop-digital-content-creation", 6],
      ["xi-sop-dbms", 3],
    ],
    12: [
      ["xii-sop-web-designing", 8],
      ["xii-sop-javascript", 7],
      ["xii-sop-php", 7],
    ],
  };

export interface ReferenceSop {
  trackKey: string;
  sopKey: string;
}

/** Every SOP of a standard's journal, in track order; none for an unknown standard. */
export function referenceSops(standard: number): ReferenceSop[] {
  const tracks = standard === 11 || standard === 12 ? JOURNAL_REFERENCE[standard] : [];
  return tracks.flatMap(([trackKey, count]) =>
    Array.from({ length: count }, (_, i) => ({ trackKey, sopKey: `${trackKey}-sop${i + 1}` })),
  );
}

const TRACK = /^(?:xi|xii)-sop-([a-z0-9-]+)$/;
const SOP = /^(?:xi|xii)-sop-([a-z0-9-]+?)-sop(\d+)$/;
const BARE_SOP = /^sop[-_]?(\d+)$/;

/** "xii-sop-php" reads "PHP"; anything else as it is. */
export function trackLabel(key: string): string {
  const m = TRACK.exec(key);
  return m ? slugToWords(m[1]!) : key;
}

/** "xi-sop-dbms-sop2" reads "DBMS · SOP 2", "sop_3" reads "SOP 3"; anything else as it is. */
export function sopLabel(key: string): string {
  const m = SOP.exec(key);
  if (m) return `${slugToWords(m[1]!)} · SOP ${m[2]}`;
  const bare = BARE_SOP.exec(key);
  return bare ? `SOP ${bare[1]}` : key;
}

export type UnmetRequirement =
  | { kind: "tracks"; have: number; need: number }
  | { kind: "total"; have: number; need: number }
  | { kind: "bucket"; track: string; have: number; need: number }
  | { kind: "other"; code: string };

export function parseUnmet(code: string): UnmetRequirement {
  const counts = /^(tracks|total):(\d+)\/(\d+)$/.exec(code);
  if (counts) {
    return {
      kind: counts[1] as "tracks" | "total",
      have: Number(counts[2]),
      need: Number(counts[3]),
    };
  }
  const bucket = /^bucket:([a-z0-9-]+):(\d+)\/(\d+)$/.exec(code);
  if (bucket) {
    return { kind: "bucket", track: bucket[1]!, have: Number(bucket[2]), need: Number(bucket[3]) };
  }
  return { kind: "other", code };
}

// A screen hands in its `t`, which type-checks here only while the catalogue has these keys.
type UnmetKey =
  | "mobile.teacher.journal.unmetTracks"
  | "mobile.teacher.journal.unmetTotal"
  | "mobile.teacher.journal.unmetBucket";
type Translate = (key: UnmetKey, values: Readonly<Record<string, string | number>>) => string;

/** An unmet requirement as students and teachers read it. */
export function unmetText(code: string, t: Translate): string {
  const unmet = parseUnmet(code);
  switch (unmet.kind) {
    case "tracks":
      return t("mobile.teacher.journal.unmetTracks", { have: unmet.have, need: unmet.need });
    case "total":
      return t("mobile.teacher.journal.unmetTotal", { have: unmet.have, need: unmet.need });
    case "bucket":
      return t("mobile.teacher.journal.unmetBucket", {
        track: trackLabel(unmet.track),
        have: unmet.have,
        need: unmet.need,
      });
    case "other":
      return unmet.code;
  }
}
