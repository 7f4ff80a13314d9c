import type { PracticeOptions } from "../../core/service/catalogue/student";
import type { MessageKey } from "../../core/i18n/catalog";
import { questionTypes, type QuestionType } from "../../shared/model/types";

export type PracticeModeId = "full" | "retry_mistakes" | "weak_topics";

export interface ModeRow {
  mode: PracticeModeId;
  testId: string;
  titleKey: MessageKey;
  detailKey: MessageKey;
  /** The reason text when the mode cannot be started; null when it is open. */
  blockedKey: MessageKey | null;
}

/** The practice modes in their order, each open or blocked with its reason. */
export function modeRows(options: PracticeOptions): ModeRow[] {
  return [
    {
      mode: "full",
      testId: "practice-full",
      titleKey: "mobile.practice.full",
      detailKey: "mobile.practice.modeFullDetail",
      blockedKey: options.fullDefault ? null : "student.practice.fullNotReady",
    },
    {
      mode: "retry_mistakes",
      testId: "practice-retry",
      titleKey: "mobile.practice.retry",
      detailKey: "mobile.practice.modeRetryDetail",
      blockedKey: options.retryMistakesAvailable ? null : "student.practice.retryNotReady",
    },
    {
      mode: "weak_topics",
      testId: "practice-weak",
      titleKey: "mobile.practice.weak",
      detailKey: "mobile.practice.modeWeakDetail",
      blockedKey: list(options.weakChapters).length > 0 ? null : "student.practice.weakNotReady",
    },
  ];
}

function list<T>(value: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(value) ? value : [];
}

function available(counts: Record<string, number> | undefined, key: string): boolean {
  const n = counts?.[key];
  return typeof n === "number" && n > 0;
}

/** The chapters a student may practise one by one; none unless chapter practice is offered. */
export function offeredChapters(options: PracticeOptions): string[] {
  if (options.chapterDefault !== true) return [];
  const chapters = list(options.chapters).filter((c) => typeof c === "string");
  if (!options.availability) return [...chapters];
  return chapters.filter((c) => available(options.availability?.chapters, c));
}

/** The question types offered on their own, known types only. */
export function offeredTypes(options: PracticeOptions): QuestionType[] {
  const known = list(options.responseTypes).filter((t): t is QuestionType =>
    (questionTypes as readonly string[]).includes(t),
  );
  if (!options.availability) return known;
  return known.filter((t) => available(options.availability?.responseTypes, t));
}

/**
 * Nothing to practise: every mode blocked and no chapter or type to offer. Chapters the service
 * lists while chapter practice is off count as none, so the student is told rather than shown an
 * empty screen.
 */
export function nothingToPractise(options: PracticeOptions): boolean {
  return (
    modeRows(options).every((row) => row.blockedKey !== null) &&
    offeredChapters(options).length === 0 &&
    offeredTypes(options).length === 0
  );
}

export function weakChapterSet(options: PracticeOptions): ReadonlySet<string> {
  return new Set(list(options.weakChapters));
}

/** "XII" for 12, otherwise "XI". */
export function classLevelText(level: unknown): string {
  return level === 12 ? "XII" : "XI";
}
