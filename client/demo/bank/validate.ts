import {
  QUESTION_CODE_MAX,
  QUESTION_ITEM_MAX,
  QUESTION_TEXT_MAX,
} from "../../core/service/catalogue/teacherAuthoring";
import { isRecord } from "../http";
import type { Curriculum, QuestionContent } from "./types";

export interface ContentIssue {
  code: string;
  field: string;
}

const difficulties = ["easy", "medium", "hard"];
const cognitive = ["knowledge", "understanding", "application", "skill"];
const exposure = ["practice_enabled", "held_assessment"];
const rightsBases = ["school_original", "licensed", "public_domain", "permission_granted"];
const languages = ["html", "javascript", "php", "sql"];

const isText = (v: unknown, max: number) => typeof v === "string" && v.length <= max;
const filled = (v: unknown, max: number) => isText(v, max) && (v as string).trim() !== "";
const whole = (v: unknown, min: number, max: number) =>
  Number.isInteger(v) && (v as number) >= min && (v as number) <= max;

function entries(v: unknown, ids: string[]): boolean {
  return (
    Array.isArray(v) &&
    v.length === ids.length &&
    v.every((e, i) => isRecord(e) && e.id === ids[i] && filled(e.text, QUESTION_ITEM_MAX))
  );
}

function rubric(body: Record<string, unknown>, marks: unknown, out: ContentIssue[]): void {
  if (!filled(body.modelAnswer, QUESTION_CODE_MAX))
    out.push({ code: "QUESTION_INVALID", field: "body.modelAnswer" });
  const criteria = body.criteria;
  const valid =
    Array.isArray(criteria) &&
    criteria.length >= 1 &&
    criteria.length <= 20 &&
    criteria.every(
      (c, i) =>
        isRecord(c) &&
        c.id === `c${i + 1}` &&
        filled(c.description, QUESTION_ITEM_MAX) &&
        whole(c.marks, 1, 100),
    );
  if (!valid) return void out.push({ code: "QUESTION_INVALID", field: "body.criteria" });
  const total = (criteria as { marks: number }[]).reduce((s, c) => s + c.marks, 0);
  if (total !== marks) out.push({ code: "RUBRIC_TOTAL_MISMATCH", field: "body.criteria" });
}

function bodyIssues(body: unknown, marks: unknown): ContentIssue[] {
  const out: ContentIssue[] = [];
  if (!isRecord(body)) return [{ code: "TYPE_UNSUPPORTED", field: "body.type" }];
  switch (body.type) {
    case "single_choice":
      if (!entries(body.options, ["a", "b", "c", "d"]))
        out.push({ code: "QUESTION_INVALID", field: "body.options" });
      else if (!["a", "b", "c", "d"].includes(body.correctOptionId as string))
        out.push({ code: "QUESTION_INVALID", field: "body.correctOptionId" });
      break;
    case "multi_select": {
      const ids = body.requiredSelections === 3 ? [..."abcdef"] : [..."abcde"];
      if (
        !(body.requiredSelections === 2 || body.requiredSelections === 3) ||
        !Array.isArray(body.options) ||
        body.options.length !== ids.length
      ) {
        out.push({ code: "CARDINALITY_INVALID", field: "body.options" });
        break;
      }
      if (!entries(body.options, ids))
        out.push({ code: "QUESTION_INVALID", field: "body.options" });
      const correct = body.correctOptionIds;
      if (
        !Array.isArray(correct) ||
        correct.length !== body.requiredSelections ||
        new Set(correct).size !== correct.length ||
        !correct.every((id) => ids.includes(id as string))
      )
        out.push({ code: "QUESTION_INVALID", field: "body.correctOptionIds" });
      break;
    }
    case "true_false":
      if (typeof body.value !== "boolean")
        out.push({ code: "QUESTION_INVALID", field: "body.value" });
      break;
    case "fill_blank": {
      const accepted = body.acceptedAnswers;
      if (
        !Array.isArray(accepted) ||
        accepted.length === 0 ||
        !accepted.every((a) => filled(a, 500))
      )
        out.push({ code: "QUESTION_INVALID", field: "body.acceptedAnswers" });
      break;
    }
    case "matching_set": {
      const ids = ["1", "2", "3", "4"];
      if (!entries(body.left, ids) || !entries(body.right, ids)) {
        out.push({ code: "QUESTION_INVALID", field: "body.pairs" });
        break;
      }
      const pairs = body.pairs;
      const valid =
        Array.isArray(pairs) &&
        pairs.length === 4 &&
        pairs.every(
          (p, i) => isRecord(p) && p.leftId === ids[i] && ids.includes(p.rightId as string),
        ) &&
        new Set(pairs.map((p) => (p as { rightId: string }).rightId)).size === 4;
      if (!valid) out.push({ code: "QUESTION_INVALID", field: "body.pairs" });
      else if (marks !== 4) out.push({ code: "RUBRIC_TOTAL_MISMATCH", field: "marks" });
      break;
    }
    case "short_answer":
      rubric(body, marks, out);
      break;
    case "programming":
      if (!languages.includes(body.language as string))
        out.push({ code: "QUESTION_INVALID", field: "body.language" });
      if (!isText(body.starterCode, QUESTION_CODE_MAX))
        out.push({ code: "QUESTION_INVALID", field: "body.starterCode" });
      rubric(body, marks, out);
      break;
    default:
      out.push({ code: "TYPE_UNSUPPORTED", field: "body.type" });
  }
  return out;
}

/**
 * What is wrong with authored content for a curriculum, in the service's codes; empty when it
 * can be stored. Field-shape faults come first as VALIDATION_FAILED.
 */
export function contentIssues(content: unknown, curriculum: Curriculum): ContentIssue[] {
  if (!isRecord(content)) return [{ code: "VALIDATION_FAILED", field: "content" }];
  const c = content;
  const shape: ContentIssue[] = [];
  const need = (ok: boolean, field: string) => {
    if (!ok) shape.push({ code: "VALIDATION_FAILED", field });
  };
  need(filled(c.stem, QUESTION_TEXT_MAX), "content.stem");
  need(whole(c.marks, 1, 20), "content.marks");
  need(isText(c.explanation, QUESTION_TEXT_MAX), "content.explanation");
  need(difficulties.includes(c.difficulty as string), "content.difficulty");
  need(cognitive.includes(c.cognitiveLevel as string), "content.cognitiveLevel");
  need(exposure.includes(c.exposureClass as string), "content.exposureClass");
  need(
    isRecord(c.rights) &&
      rightsBases.includes(c.rights.basis as string) &&
      isText(c.rights.note ?? "", 1000),
    "content.rights",
  );
  need(
    Array.isArray(c.outcomeKeys) && c.outcomeKeys.every((k) => typeof k === "string"),
    "content.outcomeKeys",
  );
  need(typeof c.chapterKey === "string", "content.chapterKey");
  if (shape.length > 0) return shape;

  const chapters = curriculum.items.filter((i) => i.kind === "chapter").map((i) => i.sourceKey);
  if (!chapters.includes(c.chapterKey as string))
    return [{ code: "CHAPTER_UNKNOWN", field: "content.chapterKey" }];
  const outcomes = new Set(
    curriculum.outcomes.filter((o) => o.chapterKey === c.chapterKey).map((o) => o.outcomeKey),
  );
  if (!(c.outcomeKeys as string[]).every((k) => outcomes.has(k)))
    return [{ code: "VALIDATION_FAILED", field: "content.outcomeKeys" }];
  return bodyIssues(c.body, c.marks);
}

/** The content as stored: only known fields, texts trimmed where the form trims them. */
export function normalContent(c: QuestionContent): QuestionContent {
  return {
    chapterKey: c.chapterKey,
    outcomeKeys: [...c.outcomeKeys],
    difficulty: c.difficulty,
    cognitiveLevel: c.cognitiveLevel,
    exposureClass: c.exposureClass,
    marks: c.marks,
    stem: c.stem.trim(),
    explanation: c.explanation.trim(),
    rights: { basis: c.rights.basis, note: c.rights.note ?? "" },
    body: structuredClone(c.body),
  };
}
