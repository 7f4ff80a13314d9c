import type { ClassLevel, Id, IsoTime } from "../../core/service/catalogue/records";
import type { Question, QuestionBody, QuestionType } from "../../shared/model/types";
import type { DemoQuestion } from "../attempts/seed";
import { studentBody } from "../attempts/state";
import type { DemoWorld } from "../world/world";
import type { DemoBank } from "./operations";
import { bankArea } from "./state";
import type { BankVersion, Curriculum, QuestionContent, VersionState } from "./types";

/**
 * One version of a bank question with everything the service knows about it, key included.
 * It is a `DemoQuestion`, so it can go straight into an attempt of the demo attempt service.
 */
export interface BankQuestionVersion extends DemoQuestion {
  classLevel: ClassLevel;
  curriculumId: Id;
  type: QuestionType;
  state: VersionState;
  versionNo: number;
  explanation: string;
  outcomeKeys: string[];
  difficulty: QuestionContent["difficulty"];
  cognitiveLevel: QuestionContent["cognitiveLevel"];
  exposureClass: QuestionContent["exposureClass"];
  contentHash: string;
  publishedAt: IsoTime | null;
  // Of the question: a retired question is never drawn; an exposed one has had its key shown.
  retired: boolean;
  solutionExposed: boolean;
}

export interface PublishedFilter {
  classLevel?: ClassLevel;
  chapterKey?: string;
  type?: QuestionType;
  marks?: number;
  exposureClass?: QuestionContent["exposureClass"];
}

export interface Chapter {
  key: string;
  title: string;
}

/**
 * The question bank as other demo areas read it (practice, papers, grading, reports). Every
 * read is live: what a teacher publishes in the library is drawn at once. Values are copies;
 * change the bank only through its own operations.
 *
 * - `curricula()`: the XI and XII curriculum details (chapters as items of kind "chapter",
 *   topics under them, outcomes per chapter).
 * - `chapters(level)`: that level's chapters in textbook order, as key and title.
 * - `published(filter)`: the published version in use of every question that is not retired,
 *   narrowed by class level, chapter, type, marks and exposure class; bank order (newest first).
 * - `version(versionId)`: any version by id (draft, in review, superseded too), or null.
 * - `current(questionId)`: the published version a question uses now, or null.
 * - `studentQuestion(version)`: the question as a student sees it (no key fields).
 * - `markSolutionExposed(questionId)`: records that a question's key was shown to students.
 */
export interface BankReader {
  curricula(): Curriculum[];
  curriculumOf(level: ClassLevel): Curriculum;
  chapters(level: ClassLevel): Chapter[];
  chapterTitle(chapterKey: string): string | null;
  published(filter?: PublishedFilter): BankQuestionVersion[];
  version(versionId: Id): BankQuestionVersion | null;
  current(questionId: Id): BankQuestionVersion | null;
  studentQuestion(version: Pick<BankQuestionVersion, "stem" | "marks" | "body">): Question;
  markSolutionExposed(questionId: Id): void;
}

function record(bank: DemoBank, v: BankVersion): BankQuestionVersion {
  const q = bank.questions.get(v.questionId)!;
  const c = v.content;
  return structuredClone({
    questionId: q.id,
    versionId: v.id,
    chapterKey: c.chapterKey,
    stem: c.stem,
    marks: c.marks,
    body: c.body,
    classLevel: q.classLevel,
    curriculumId: q.curriculumId,
    type: c.body.type,
    state: v.state,
    versionNo: v.versionNo,
    explanation: c.explanation,
    outcomeKeys: c.outcomeKeys,
    difficulty: c.difficulty,
    cognitiveLevel: c.cognitiveLevel,
    exposureClass: c.exposureClass,
    contentHash: v.contentHash,
    publishedAt: v.publishedAt,
    retired: q.retiredAt !== null,
    solutionExposed: q.solutionExposed,
  });
}

function matches(v: BankVersion, level: ClassLevel, f: PublishedFilter): boolean {
  const c = v.content;
  return (
    (f.classLevel === undefined || f.classLevel === level) &&
    (f.chapterKey === undefined || f.chapterKey === c.chapterKey) &&
    (f.type === undefined || f.type === c.body.type) &&
    (f.marks === undefined || f.marks === c.marks) &&
    (f.exposureClass === undefined || f.exposureClass === c.exposureClass)
  );
}

export function bankOf(world: DemoWorld): BankReader {
  const { bank } = bankArea(world);
  const curriculumOf = (level: ClassLevel) => structuredClone(bank.curriculumOfLevel(level)!);
  return {
    curricula: () => structuredClone(bank.curricula),
    curriculumOf,
    chapters: (level) =>
      bank
        .curriculumOfLevel(level)!
        .items.filter((i) => i.kind === "chapter")
        .map((i) => ({ key: i.sourceKey, title: i.title })),
    chapterTitle: (key) => {
      for (const c of bank.curricula) {
        const item = c.items.find((i) => i.kind === "chapter" && i.sourceKey === key);
        if (item) return item.title;
      }
      return null;
    },
    published: (filter = {}) =>
      bank
        .list()
        .filter((e) => !e.retired && e.currentVersionId !== null)
        .map((e) => bank.versions.get(e.currentVersionId!)!)
        .filter((v) => matches(v, bank.questions.get(v.questionId)!.classLevel, filter))
        .map((v) => record(bank, v)),
    version: (id) => {
      const v = bank.versions.get(id);
      return v ? record(bank, v) : null;
    },
    current: (questionId) => {
      const id = bank.questions.get(questionId)?.currentVersionId;
      return id ? record(bank, bank.versions.get(id)!) : null;
    },
    studentQuestion: (v) => ({
      stem: v.stem,
      marks: v.marks,
      body: studentBody(v.body as QuestionBody),
    }),
    markSolutionExposed: (questionId) => {
      const q = bank.questions.get(questionId);
      if (q && !q.solutionExposed) {
        q.solutionExposed = true;
        q.revision += 1;
      }
    },
  };
}
