import type { RightsBasis } from "../../core/service/catalogue/records";
import type { QuestionBody, QuestionType } from "../../shared/model/types";
import type { Curriculum, QuestionContent } from "../bank/types";
import { contentIssues } from "../bank/validate";
import { fieldKeys, typeOf, type FieldKey } from "./fields";

export interface RowIssue {
  code: string;
  field: string;
}

export interface RowReading {
  externalId: string | null;
  // The preview a dry-run row shows, when the row says enough to make one.
  preview: { chapterKey: string; stem: string; marks: number; body: { type: QuestionType } } | null;
  content: QuestionContent | null;
  issues: RowIssue[];
  // Rejected rows cannot be taken at all; the rest with issues need fixing in the file.
  rejected: boolean;
}

const rightsWords: Record<string, RightsBasis> = {
  school_original: "school_original",
  school: "school_original",
  own: "school_original",
  original: "school_original",
  licensed: "licensed",
  licence: "licensed",
  license: "licensed",
  public_domain: "public_domain",
  "public domain": "public_domain",
  permission_granted: "permission_granted",
  permission: "permission_granted",
};

const booleanWords: Record<string, boolean> = {
  true: true,
  t: true,
  yes: true,
  बरोबर: true,
  false: false,
  f: false,
  no: false,
  चूक: false,
};

// Control characters other than tab and line breaks have no place in a question's text.
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;

const letters = ["a", "b", "c", "d", "e", "f"];

function criteriaOf(text: string) {
  return text
    .split(/\r\n|\r|\n|;/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line, i) => {
      const bar = line.lastIndexOf("|");
      const description = (bar < 0 ? line : line.slice(0, bar)).trim();
      const marksText = bar < 0 ? "1" : line.slice(bar + 1).trim();
      return {
        id: `c${i + 1}`,
        description,
        marks: /^\d+$/.test(marksText) ? Number(marksText) : Number.NaN,
      };
    });
}

/**
 * Reads one sheet row (cells by field key) into a draft's content, or says what is wrong. `dated`
 * says which cells the workbook holds as dates: no question field takes one, and the day's text
 * is not what the teacher typed (1/2 typed as an answer shows as a date and reads 2026-01-02).
 */
export function readRow(
  get: (field: FieldKey) => string,
  curriculum: Curriculum,
  defaultRights: RightsBasis | null,
  dated: (field: FieldKey) => boolean = () => false,
): RowReading {
  const issues: RowIssue[] = [];
  const issue = (code: string, field: string) => issues.push({ code, field });
  const externalId = get("externalId") || null;

  const chapters = curriculum.items.filter((i) => i.kind === "chapter");
  const chapterCell = get("chapterKey");
  const chapter = chapters.find(
    (c) => c.sourceKey === chapterCell || c.title.toLowerCase() === chapterCell.toLowerCase(),
  );
  if (!chapter) issue("CHAPTER_UNKNOWN", "chapterKey");
  const type = typeOf(get("type"));
  if (type === null) issue("TYPE_UNSUPPORTED", "type");
  const stem = get("stem");
  if (stem === "") issue("QUESTION_INVALID", "stem");
  const texts: FieldKey[] = ["stem", "explanation", "modelAnswer", "starterCode"];
  for (const field of texts) {
    const text = get(field);
    if (text.length > 4000 || CONTROL.test(text)) issue("TEXT_INVALID", field);
  }
  const rejected = issues.length > 0;
  if (rejected || type === null || !chapter)
    return { externalId, preview: null, content: null, issues, rejected: true };

  const chapterKey = chapter.sourceKey;
  const options = (count: number) =>
    letters.slice(0, count).map((id) => ({
      id,
      text: get(`option${id.toUpperCase()}` as FieldKey),
    }));
  const choiceIds = (answer: string, opts: { id: string; text: string }[]) => {
    const byText = (t: string) => opts.filter((o) => o.text.toLowerCase() === t.toLowerCase());
    return answer
      .split(/[,;\s]+/)
      .filter((piece) => piece !== "")
      .map((piece) => {
        const letter = piece.toLowerCase();
        if (opts.some((o) => o.id === letter)) return letter;
        const hits = byText(piece);
        if (hits.length > 1) issue("KEY_AMBIGUOUS", "answer");
        return hits[0]?.id ?? null;
      });
  };

  let body: QuestionBody;
  let defaultMarks = 1;
  const answer = get("answer");
  switch (type) {
    case "single_choice": {
      const opts = options(4);
      if (opts.some((o) => o.text === "")) issue("QUESTION_INVALID", "options");
      const whole = opts.filter(
        (o) => o.text !== "" && o.text.toLowerCase() === answer.toLowerCase(),
      );
      if (whole.length > 1) issue("KEY_AMBIGUOUS", "answer");
      const ids = whole.length === 1 ? [whole[0]!.id] : choiceIds(answer, opts);
      if (ids.length !== 1 || ids[0] === null) issue("QUESTION_INVALID", "answer");
      body = { type, options: opts, correctOptionId: ids[0] ?? "a" };
      break;
    }
    case "multi_select": {
      const count = get("optionF") !== "" ? 6 : 5;
      const required = count === 6 ? 3 : 2;
      const opts = options(count);
      if (opts.some((o) => o.text === "")) issue("QUESTION_INVALID", "options");
      const ids = choiceIds(answer, opts);
      if (
        ids.length !== required ||
        ids.some((id) => id === null) ||
        new Set(ids).size !== ids.length
      )
        issue("QUESTION_INVALID", "answer");
      body = {
        type,
        options: opts,
        requiredSelections: required,
        shape: count === 6 ? "mcq3" : "mcq2",
        correctOptionIds: ids.filter((id): id is string => id !== null),
      };
      defaultMarks = required;
      break;
    }
    case "true_false": {
      const value = booleanWords[answer.toLowerCase()];
      if (value === undefined) issue("QUESTION_INVALID", "answer");
      body = { type, value: value ?? false };
      break;
    }
    case "fill_blank": {
      const accepted = answer
        .split("|")
        .map((a) => a.trim())
        .filter((a) => a !== "");
      if (accepted.length === 0) issue("QUESTION_INVALID", "answer");
      body = { type, acceptedAnswers: accepted };
      break;
    }
    case "matching_set": {
      const ids = ["1", "2", "3", "4"];
      const left = ids.map((id) => ({ id, text: get(`left${id}` as FieldKey) }));
      const right = ids.map((id) => ({ id, text: get(`right${id}` as FieldKey) }));
      if ([...left, ...right].some((e) => e.text === "")) issue("WORKBOOK_LINK_BROKEN", "pairs");
      // Each left item's right number; a blank is not the same number, it is missing.
      const matches = answer.split(/[,;\s]+/).filter((m) => m !== "");
      if (
        matches.length !== 4 ||
        !matches.every((m) => ids.includes(m)) ||
        new Set(matches).size !== 4
      )
        issue("QUESTION_INVALID", "answer");
      body = {
        type,
        left,
        right,
        pairs: ids.map((id, i) => ({
          id: `p${id}`,
          description: left[i]!.text,
          marks: 1,
          leftId: id,
          rightId: matches[i] ?? "",
          chapterKey,
          outcomeKeys: [],
        })),
      };
      defaultMarks = 4;
      break;
    }
    case "short_answer":
    case "programming": {
      const modelAnswer = get("modelAnswer");
      if (modelAnswer === "") issue("QUESTION_INVALID", "modelAnswer");
      const criteria = criteriaOf(get("criteria"));
      if (
        criteria.length === 0 ||
        criteria.some((c) => c.description === "" || !Number.isInteger(c.marks) || c.marks < 1)
      )
        issue("RUBRIC_MISMATCH", "criteria");
      defaultMarks = criteria.reduce((s, c) => s + (Number.isInteger(c.marks) ? c.marks : 0), 0);
      if (type === "short_answer") body = { type, modelAnswer, criteria };
      else {
        const language = (get("language") || "html").toLowerCase();
        if (!["html", "javascript", "php", "sql"].includes(language))
          issue("WORKBOOK_VALUE_NOT_ALLOWED", "language");
        body = {
          type,
          language: language as "html",
          starterCode: get("starterCode"),
          modelAnswer,
          criteria,
        };
      }
      break;
    }
  }

  const marksCell = get("marks");
  let marks = defaultMarks;
  if (marksCell !== "") {
    if (/^\d+$/.test(marksCell) && String(Number(marksCell)) === marksCell)
      marks = Number(marksCell);
    else issue("WORKBOOK_VALUE_NOT_ALLOWED", "marks");
  }
  const difficultyCell = get("difficulty").toLowerCase() || "medium";
  if (!["easy", "medium", "hard"].includes(difficultyCell))
    issue("WORKBOOK_VALUE_NOT_ALLOWED", "difficulty");
  const rightsCell = get("rightsBasis").toLowerCase();
  const basis = rightsCell === "" ? defaultRights : (rightsWords[rightsCell] ?? null);
  if (rightsCell !== "" && basis === null) issue("WORKBOOK_VALUE_NOT_ALLOWED", "rightsBasis");
  else if (basis === null) issue("RIGHTS_MISSING", "rightsBasis");

  for (const field of fieldKeys)
    if (dated(field) && !issues.some((found) => found.field === field))
      issue("WORKBOOK_VALUE_NOT_ALLOWED", field);

  const outcomeKeys = curriculum.outcomes
    .filter((o) => o.chapterKey === chapterKey)
    .map((o) => o.outcomeKey);
  if (body.type === "matching_set")
    body.pairs = body.pairs!.map((p) => ({ ...p, outcomeKeys: [...outcomeKeys] }));
  const content: QuestionContent = {
    chapterKey,
    outcomeKeys,
    difficulty: (["easy", "medium", "hard"].includes(difficultyCell)
      ? difficultyCell
      : "medium") as QuestionContent["difficulty"],
    cognitiveLevel: type === "programming" ? "skill" : "knowledge",
    exposureClass: "practice_enabled",
    marks,
    stem,
    explanation: get("explanation"),
    rights: { basis: basis ?? "school_original", note: "" },
    body,
  };
  // The bank's own checks catch whatever the reading above let through (rubric totals, shapes).
  if (issues.length === 0)
    for (const found of contentIssues(content, curriculum))
      issue(
        found.code === "RUBRIC_TOTAL_MISMATCH" ? "RUBRIC_MISMATCH" : found.code,
        found.field.replace(/^content\./, ""),
      );
  return {
    externalId,
    preview: { chapterKey, stem, marks, body: { type } },
    content: issues.length === 0 ? content : null,
    issues,
    rejected: false,
  };
}
