import { QUESTION_ITEM_MAX } from "../../core/service/catalogue/teacherAuthoring";
import type { QuestionContent } from "../../core/service";
import { parseWholeNumber } from "../../core/ui/wholeNumber";
import type {
  Criterion,
  ProgrammingLanguage,
  QuestionBody,
  QuestionType,
} from "../../shared/model/types";

/** The answer inputs of the new-question form, by field key; a missing key reads as empty. */
export type AuthoringFields = Readonly<Record<string, string | readonly string[]>>;

export function fieldText(fields: AuthoringFields, key: string): string {
  const value = fields[key];
  return typeof value === "string" ? value : "";
}

export function fieldList(fields: AuthoringFields, key: string): readonly string[] {
  const value = fields[key];
  return Array.isArray(value) ? value : [];
}

export type Shape = "mcq2" | "mcq3";

export function shapeOf(fields: AuthoringFields): Shape {
  return fieldText(fields, "shape") === "mcq3" ? "mcq3" : "mcq2";
}

export const shapeIds: Record<Shape, readonly string[]> = {
  mcq2: ["a", "b", "c", "d", "e"],
  mcq3: ["a", "b", "c", "d", "e", "f"],
};

const requiredOf: Record<Shape, number> = { mcq2: 2, mcq3: 3 };

export const singleIds = ["a", "b", "c", "d"] as const;
export const pairIds = ["1", "2", "3", "4"] as const;
export const languages: readonly ProgrammingLanguage[] = ["html", "javascript", "php", "sql"];

/** Marking points, one per line: the last bar splits description and marks. */
export function parseCriteria(text: string): Criterion[] {
  return text
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line, i) => {
      const bar = line.lastIndexOf("|");
      if (bar < 0) return { id: `c${i + 1}`, description: line, marks: 1 };
      const marks = line.slice(bar + 1).trim();
      return {
        id: `c${i + 1}`,
        description: line.slice(0, bar).trim(),
        marks: /^\d+$/.test(marks) ? Number.parseInt(marks, 10) : Number.NaN,
      };
    });
}

function languageOf(fields: AuthoringFields): ProgrammingLanguage {
  const value = fieldText(fields, "language");
  return (languages as readonly string[]).includes(value) ? (value as ProgrammingLanguage) : "html";
}

function options(fields: AuthoringFields, ids: readonly string[]) {
  return ids.map((id) => ({ id, text: fieldText(fields, `option-${id}`) }));
}

// A matching value as typed; a blank one stays blank (it is a problem, never the same number).
function matchOf(fields: AuthoringFields, id: string): string {
  return fieldText(fields, `match-${id}`).trim();
}

/** The body a form's fields make for a response type. */
export function buildBody(
  type: QuestionType,
  fields: AuthoringFields,
  chapterKey: string,
  outcomeKeys: readonly string[],
): QuestionBody {
  switch (type) {
    case "single_choice":
      return {
        type,
        options: options(fields, singleIds),
        correctOptionId: fieldText(fields, "answer") || "a",
      };
    case "multi_select": {
      const shape = shapeOf(fields);
      const ids = shapeIds[shape];
      return {
        type,
        options: options(fields, ids),
        requiredSelections: requiredOf[shape],
        correctOptionIds: fieldList(fields, "correct").filter((id) => ids.includes(id)),
      };
    }
    case "true_false":
      return { type, value: fieldText(fields, "answer") === "true" };
    case "fill_blank":
      return {
        type,
        acceptedAnswers: fieldText(fields, "answer")
          .split("|")
          .map((piece) => piece.trim())
          .filter((piece) => piece !== ""),
      };
    case "matching_set":
      return {
        type,
        left: pairIds.map((id) => ({ id, text: fieldText(fields, `left-${id}`) })),
        right: pairIds.map((id) => ({ id, text: fieldText(fields, `right-${id}`) })),
        pairs: pairIds.map((id) => ({
          id: `p${id}`,
          description: fieldText(fields, `left-${id}`),
          marks: 1,
          leftId: id,
          rightId: matchOf(fields, id),
          chapterKey,
          outcomeKeys: [...outcomeKeys],
        })),
      };
    case "short_answer":
      return {
        type,
        modelAnswer: fieldText(fields, "modelAnswer"),
        criteria: parseCriteria(fieldText(fields, "criteria")),
      };
    case "programming":
      return {
        type,
        language: languageOf(fields),
        starterCode: fieldText(fields, "starterCode"),
        modelAnswer: fieldText(fields, "modelAnswer"),
        criteria: parseCriteria(fieldText(fields, "criteria")),
      };
  }
}

export type DraftProblem =
  | "chapter_missing"
  | "stem_missing"
  | "marks_range"
  | "options_min"
  | "answer_missing"
  | "answer_empty"
  | "correct_count"
  | "pairs_incomplete"
  | "match_invalid"
  | "model_missing"
  | "rubric_missing"
  | "rubric_invalid"
  | "rubric_total";

export interface DraftInput {
  // Empty unless the chapter is one of the loaded curriculum's chapters.
  chapterKey: string;
  stem: string;
  marks: string;
  type: QuestionType;
  fields: AuthoringFields;
}

export function parseMarks(text: string): number | null {
  return parseWholeNumber(text, 1, 20);
}

const blank = (text: string) => text.trim() === "";

function rubricProblems(fields: AuthoringFields, marks: number): DraftProblem[] {
  const out: DraftProblem[] = [];
  if (blank(fieldText(fields, "modelAnswer"))) out.push("model_missing");
  const points = parseCriteria(fieldText(fields, "criteria"));
  if (points.length === 0) return [...out, "rubric_missing"];
  const invalid =
    points.length > 20 ||
    points.some(
      (p) =>
        p.description === "" ||
        p.description.length > QUESTION_ITEM_MAX ||
        !Number.isInteger(p.marks) ||
        p.marks < 1 ||
        p.marks > 100,
    );
  if (invalid) return [...out, "rubric_invalid"];
  if (points.reduce((sum, p) => sum + p.marks, 0) !== marks) out.push("rubric_total");
  return out;
}

function typeProblems(type: QuestionType, fields: AuthoringFields, marks: number): DraftProblem[] {
  const out: DraftProblem[] = [];
  const option = (id: string) => fieldText(fields, `option-${id}`);
  switch (type) {
    case "single_choice": {
      if (singleIds.some((id) => blank(option(id)))) out.push("options_min");
      const answer = fieldText(fields, "answer");
      if (answer === "") out.push("answer_missing");
      else if (blank(option(answer))) out.push("answer_empty");
      break;
    }
    case "multi_select": {
      const shape = shapeOf(fields);
      const ids = shapeIds[shape];
      if (ids.some((id) => blank(option(id)))) out.push("options_min");
      const ticked = fieldList(fields, "correct").filter((id) => ids.includes(id));
      if (ticked.length === requiredOf[shape]) {
        if (ticked.some((id) => blank(option(id)))) out.push("answer_empty");
      } else out.push("correct_count");
      break;
    }
    case "true_false": {
      const answer = fieldText(fields, "answer");
      if (answer !== "true" && answer !== "false") out.push("answer_missing");
      break;
    }
    case "fill_blank":
      if (
        fieldText(fields, "answer")
          .split("|")
          .every((piece) => blank(piece))
      )
        out.push("answer_missing");
      break;
    case "matching_set": {
      if (
        pairIds.some(
          (id) => blank(fieldText(fields, `left-${id}`)) || blank(fieldText(fields, `right-${id}`)),
        )
      )
        out.push("pairs_incomplete");
      const matches = pairIds.map((id) => matchOf(fields, id));
      if (
        matches.some((m) => !(pairIds as readonly string[]).includes(m)) ||
        new Set(matches).size !== matches.length
      )
        out.push("match_invalid");
      if (marks !== 4) out.push("rubric_total");
      break;
    }
    case "short_answer":
    case "programming":
      out.push(...rubricProblems(fields, marks));
      break;
  }
  return out;
}

/** What blocks saving, in the order the notice lists it. */
export function draftProblems(input: DraftInput): DraftProblem[] {
  const out: DraftProblem[] = [];
  if (input.chapterKey === "") out.push("chapter_missing");
  if (blank(input.stem)) out.push("stem_missing");
  const marks = parseMarks(input.marks);
  if (marks === null) out.push("marks_range");
  else out.push(...typeProblems(input.type, input.fields, marks));
  return out;
}

export type LintNote =
  | "mcq2Shape"
  | "mcq3Shape"
  | "blankVariants"
  | "programLanguage"
  | "programCriteria"
  | "explanationMissing"
  | "explanationCopiesStem";

function normalise(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();
}

/** Advisory notes on the Board pattern; they never block saving. */
export function lintNotes(
  body: QuestionBody,
  fields: AuthoringFields,
  stem: string,
  explanation: string,
): LintNote[] {
  const out: LintNote[] = [];
  if (body.type === "multi_select") {
    const n = body.correctOptionIds?.length ?? 0;
    if (n === 2 && !(body.options.length === 5 && body.requiredSelections === 2))
      out.push("mcq2Shape");
    if (n === 3 && !(body.options.length === 6 && body.requiredSelections === 3))
      out.push("mcq3Shape");
  }
  if (body.type === "fill_blank" && (body.acceptedAnswers?.length ?? 0) < 2)
    out.push("blankVariants");
  if (body.type === "programming") {
    if (fieldText(fields, "language") === "") out.push("programLanguage");
    if ((body.criteria ?? []).length === 0) out.push("programCriteria");
  }
  const e = normalise(explanation);
  const s = normalise(stem);
  if (e === "") out.push("explanationMissing");
  else if (s !== "" && (e === s || (s.length >= 20 && e.includes(s) && e.length < 1.3 * s.length)))
    out.push("explanationCopiesStem");
  return out;
}

// Printed textbook instructions and the response type each one asks for.
const instructionTypes: Readonly<Record<string, QuestionType>> = {
  "fill in the blanks": "fill_blank",
  "complete linux commands, protocols and long forms": "fill_blank",
  "write a data type": "fill_blank",
  "name the following": "fill_blank",
  "fill the boxes with the cyber crime name": "fill_blank",
  "state true or false": "true_false",
  "multiple choice, one correct answer": "single_choice",
  "identify the following activity": "single_choice",
  "multiple choice, two correct answers": "multi_select",
  "multiple choice, select three correct answers": "multi_select",
  "tick the appropriate box": "multi_select",
  "complete the activity and tick the box": "multi_select",
  "match the following": "matching_set",
  "divide the list into categories": "matching_set",
  "complete the following web": "matching_set",
  "complete the following chart": "matching_set",
  "complete the following activity": "short_answer",
  "complete the activity": "short_answer",
  "complete the following": "short_answer",
  "answer the following": "short_answer",
  "answer in brief": "short_answer",
  "write the use of an sql command": "short_answer",
  "observe the field names": "short_answer",
  "read the following and answer": "short_answer",
  "discuss and answer": "short_answer",
  "observe the picture and give your opinion": "short_answer",
  "solve the following puzzles": "short_answer",
  "trace the output": "short_answer",
  "find the error": "programming",
  "create a table and write sql": "programming",
  "consider the following table and write sql": "programming",
  "write a program using html": "programming",
  "write html code": "programming",
  "create webpages": "programming",
  "write a javascript program": "programming",
};

/** The response type a printed instruction suggests, or null. */
export function suggestType(instruction: string): QuestionType | null {
  const key = instruction
    .trim()
    .toLowerCase()
    .replace(/\s+/g, " ")
    .replace(/[.:]+$/, "")
    .trim();
  return Object.prototype.hasOwnProperty.call(instructionTypes, key)
    ? instructionTypes[key]!
    : null;
}

/** The fields after the response type changes: the answer key means something else now. */
export function switchType(fields: AuthoringFields): AuthoringFields {
  const { answer: _dropped, ...rest } = fields;
  return rest;
}

export interface DraftForm extends DraftInput {
  outcomeKeys: readonly string[];
  difficulty: QuestionContent["difficulty"];
  cognitiveLevel: QuestionContent["cognitiveLevel"];
  explanation: string;
}

/** The content a valid draft saves; null while it has problems. */
export function draftContent(form: DraftForm): QuestionContent | null {
  if (draftProblems(form).length > 0) return null;
  return {
    chapterKey: form.chapterKey,
    outcomeKeys: [...form.outcomeKeys],
    difficulty: form.difficulty,
    cognitiveLevel: form.cognitiveLevel,
    exposureClass: "practice_enabled",
    marks: parseMarks(form.marks)!,
    stem: form.stem.trim(),
    explanation: form.explanation.trim(),
    rights: { basis: "school_original", note: "" },
    body: buildBody(form.type, form.fields, form.chapterKey, form.outcomeKeys),
  };
}
