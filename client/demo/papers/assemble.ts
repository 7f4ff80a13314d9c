import type { AttemptItem, ChoiceGroup, FormatVersion } from "../../core/service/catalogue/records";
import { bankOf, type BankQuestionVersion } from "../bank";
import type { DemoWorld } from "../world/world";

export interface PaperIssue {
  code: string;
  sectionId: string | null;
  chapterKey: string | null;
}

export interface Assembly {
  sections: { sectionId: string; questionIds: string[] }[];
  items: AttemptItem[];
  choiceGroups: ChoiceGroup[];
  questions: BankQuestionVersion[];
  issues: PaperIssue[];
}

// A small seeded generator, so the same seed draws the same paper.
function generator(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function shuffled<T>(list: T[], random: () => number): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j]!, out[i]!];
  }
  return out;
}

/**
 * Builds a paper from a format and the bank as it is now: each section is filled chapter by
 * chapter with published questions of its type and marks, no question twice. A cell the bank
 * cannot fill is reported as `slot_missing`; a section that counts fewer items than it offers
 * becomes a choice group.
 */
export function assemble(world: DemoWorld, format: FormatVersion, seed: number): Assembly {
  const bank = bankOf(world);
  const random = generator(seed);
  const level = format.definition.classLevel;
  const used = new Set<string>();
  const out: Assembly = { sections: [], items: [], choiceGroups: [], questions: [], issues: [] };

  for (const s of format.definition.sections) {
    const start = out.items.length;
    const ids: string[] = [];
    for (const chapterKey of format.definition.chapters) {
      const need = Math.floor((s.chapterOffered[chapterKey] ?? 0) / s.marksPerItem);
      if (need === 0) continue;
      // A held question whose key students have already seen would give its answer away.
      const pool = bank
        .published({ classLevel: level, chapterKey, type: s.responseType, marks: s.marksPerItem })
        .filter(
          (q) =>
            !used.has(q.questionId) &&
            !(q.exposureClass === "held_assessment" && q.solutionExposed) &&
            (s.language == null ||
              (q.body.type === "programming" && q.body.language === s.language)),
        );
      const drawn = shuffled(pool, random).slice(0, need);
      if (drawn.length < need)
        out.issues.push({ code: "slot_missing", sectionId: s.id, chapterKey });
      for (const q of drawn) {
        used.add(q.questionId);
        ids.push(q.questionId);
        out.questions.push(q);
        out.items.push({
          sectionId: s.code,
          chapterKey: q.chapterKey,
          questionId: q.questionId,
          versionId: q.versionId,
          marks: q.marks,
          responseType: q.type,
        });
      }
    }
    if (ids.length > 0) out.sections.push({ sectionId: s.code, questionIds: ids });
    const indexes = out.items.slice(start).map((_, i) => start + i);
    if (s.countedItems < s.offeredItems && indexes.length > s.countedItems) {
      out.choiceGroups.push({
        sectionId: s.code,
        poolId: s.id,
        counted: s.countedItems,
        itemIndexes: indexes,
      });
    }
  }
  return out;
}

/** The marks a student can score: every item outside a group, and the counted ones inside. */
export function totalMarksOf(
  items: readonly AttemptItem[],
  groups: readonly ChoiceGroup[],
): number {
  const grouped = new Set(groups.flatMap((g) => g.itemIndexes));
  let total = items.reduce((sum, item, i) => (grouped.has(i) ? sum : sum + item.marks), 0);
  for (const g of groups) {
    const marks = g.itemIndexes.map((i) => items[i]?.marks ?? 0).sort((a, b) => b - a);
    total += marks.slice(0, g.counted).reduce((sum, m) => sum + m, 0);
  }
  return total;
}
