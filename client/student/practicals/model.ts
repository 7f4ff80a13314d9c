import { isRecord, type JsonRecord } from "../../core/json";
import { MAX_EVIDENCE, type RubricCriterion } from "../../core/service/catalogue/student";
import { characters } from "../journal/model";

export { MAX_EVIDENCE };

export interface Practical {
  id: string;
  title: string;
  instructions: string;
  closesAt: string | null;
  rubric: RubricCriterion[];
  submittedAt: string | null;
  late: boolean;
  released: boolean;
  marks: Record<string, number> | null;
  awarded: number | null;
  max: number | null;
  correction: { correctedAt: string; reason: string } | null;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const numberOrNull = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : null);
const record = (v: unknown): JsonRecord | null => (isRecord(v) ? v : null);

function readRubric(v: unknown): RubricCriterion[] {
  if (!Array.isArray(v)) return [];
  return v.flatMap((c) => {
    const r = record(c);
    if (!r || typeof r.key !== "string") return [];
    return [{ key: r.key, label: text(r.label) || r.key, max: numberOrNull(r.max) ?? 0 }];
  });
}

function readMarks(v: unknown): Record<string, number> | null {
  const r = record(v);
  if (!r) return null;
  return Object.fromEntries(
    Object.entries(r).filter((e): e is [string, number] => numberOrNull(e[1]) !== null),
  );
}

// The list is outside input: practicals without an id cannot be submitted to and are left out.
export function readPracticals(value: unknown): Practical[] {
  const list = record(value)?.practicals;
  if (!Array.isArray(list)) return [];
  return list.flatMap((v): Practical[] => {
    const p = record(v);
    if (!p || typeof p.id !== "string" || p.id === "") return [];
    const correction = record(p.correction);
    return [
      {
        id: p.id,
        title: text(p.title),
        instructions: text(p.instructions),
        closesAt: typeof p.closesAt === "string" && p.closesAt !== "" ? p.closesAt : null,
        rubric: readRubric(p.rubric),
        submittedAt:
          typeof p.submittedAt === "string" && p.submittedAt !== "" ? p.submittedAt : null,
        late: p.late === true,
        released: p.released === true,
        marks: readMarks(p.marks),
        awarded: numberOrNull(p.awarded),
        max: numberOrNull(p.max),
        correction: correction
          ? { correctedAt: text(correction.correctedAt), reason: text(correction.reason) }
          : null,
      },
    ];
  });
}

export function canSubmit(evidence: string): boolean {
  return evidence.trim() !== "" && characters(evidence) <= MAX_EVIDENCE;
}
