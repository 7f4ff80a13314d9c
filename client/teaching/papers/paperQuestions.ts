import { ok, type Result } from "../../core/result";
import type { QuestionContent } from "../../core/service";
import type { ApiSlice } from "../../core/service";
import type { PaperView } from "../../core/service/catalogue/teacherAuthoring";

/** One question of a paper, in the paper's order, with the text the teacher wrote. */
export interface PaperQuestion {
  /** 1-based position in the paper. */
  number: number;
  sectionId: string;
  /** The marks the paper gives it. */
  marks: number;
  content: QuestionContent;
}

/** A section of the paper: its questions in order, and its choice when it offers one. */
export interface PaperSection {
  sectionId: string;
  questions: PaperQuestion[];
  choice: { counted: number; offered: number } | null;
}

interface ItemRef {
  sectionId: string;
  versionId: string;
  marks: number;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null;

// The service sends items loosely typed; an entry without a version cannot be shown, so it is left out.
function itemRefs(view: PaperView): ItemRef[] {
  return view.paper.items.flatMap((item) =>
    isRecord(item) && typeof item.versionId === "string"
      ? [
          {
            sectionId: typeof item.sectionId === "string" ? item.sectionId : "",
            versionId: item.versionId,
            marks: typeof item.marks === "number" ? item.marks : 0,
          },
        ]
      : [],
  );
}

/** Reads the text of every question of the paper, one read per version, in the paper's order. */
export async function readPaperQuestions(
  api: ApiSlice<{ teacherAuthoring: "question" }>,
  schoolId: string,
  view: PaperView,
): Promise<Result<PaperQuestion[]>> {
  const refs = itemRefs(view);
  const ids = [...new Set(refs.map((r) => r.versionId))];
  const reads = await Promise.all(ids.map((id) => api.teacherAuthoring.question(schoolId, id)));
  const content = new Map<string, QuestionContent>();
  for (const [i, res] of reads.entries()) {
    if (!res.ok) return res;
    content.set(ids[i]!, res.value.version.content);
  }
  return ok(
    refs.map((r, i) => ({
      number: i + 1,
      sectionId: r.sectionId,
      marks: r.marks,
      content: content.get(r.versionId)!,
    })),
  );
}

/** The questions grouped by section in the paper's order, each with its choice rule. */
export function paperSections(
  view: PaperView,
  questions: readonly PaperQuestion[],
): PaperSection[] {
  const choices = new Map<string, { counted: number; offered: number }>();
  for (const g of view.choiceGroups) {
    if (
      isRecord(g) &&
      typeof g.sectionId === "string" &&
      typeof g.counted === "number" &&
      Array.isArray(g.itemIndexes)
    )
      choices.set(g.sectionId, { counted: g.counted, offered: g.itemIndexes.length });
  }
  const out: PaperSection[] = [];
  for (const q of questions) {
    const last = out.at(-1);
    if (last && last.sectionId === q.sectionId) last.questions.push(q);
    else
      out.push({
        sectionId: q.sectionId,
        questions: [q],
        choice: choices.get(q.sectionId) ?? null,
      });
  }
  return out;
}
