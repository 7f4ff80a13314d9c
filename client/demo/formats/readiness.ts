import type { FormatVersion, QuestionType } from "../../core/service/catalogue/records";
import type { Readiness } from "../../core/service/catalogue/teacherFormats";
import { bankOf } from "../bank";
import type { DemoWorld } from "../world/world";

export interface Demand {
  chapterKey: string;
  responseType: QuestionType;
  marks: number;
  // Items the format asks for in this chapter, type and marks, across all its sections.
  demand: number;
}

/** What a format asks of the bank, cell by cell: items per chapter, type and marks. */
export function demandsOf(version: FormatVersion): Demand[] {
  const byKey = new Map<string, Demand>();
  for (const s of version.definition.sections) {
    for (const chapterKey of version.definition.chapters) {
      const marks = s.chapterOffered[chapterKey] ?? 0;
      if (marks === 0) continue;
      const key = `${chapterKey}|${s.responseType}|${s.marksPerItem}`;
      const d = byKey.get(key) ?? {
        chapterKey,
        responseType: s.responseType,
        marks: s.marksPerItem,
        demand: 0,
      };
      d.demand += Math.floor(marks / s.marksPerItem);
      byKey.set(key, d);
    }
  }
  return [...byKey.values()];
}

/** Whether the bank can fill the format now: supply and demand of every cell. */
export function checkReadiness(world: DemoWorld, version: FormatVersion): Readiness {
  const bank = bankOf(world);
  const level = version.definition.classLevel;
  const eligible = bank.published({ classLevel: level });
  const compiledNow = version.plan !== null && version.compiledRevision === version.revision;
  const cells = demandsOf(version).map((d) => ({
    ...d,
    supply: eligible.filter(
      (q) => q.chapterKey === d.chapterKey && q.type === d.responseType && q.marks === d.marks,
    ).length,
  }));
  const shortCells = cells.filter((c) => c.supply < c.demand);
  const state: Readiness["state"] =
    !compiledNow || !version.plan!.valid
      ? "FORMAT_INVALID"
      : shortCells.length > 0
        ? "NOT_READY"
        : "READY";
  return {
    state,
    snapshotId: world.newId("rds"),
    computedAt: new Date(world.attempts.serverNow()).toISOString(),
    formatVersionId: version.id,
    estimate: {
      papers:
        shortCells.length === 0
          ? Math.min(...cells.map((c) => Math.floor(c.supply / Math.max(1, c.demand))))
          : 0,
    },
    cells,
    shortCells,
    eligibleQuestions: eligible.length,
    exclusions: { retired: 0 },
  };
}
