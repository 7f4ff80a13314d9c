import type { QuestionType } from "../../shared/model/types";

// The question fields an import sheet can fill, in the order the column matching shows them.
export const fieldKeys = [
  "externalId",
  "chapterKey",
  "type",
  "marks",
  "stem",
  "optionA",
  "optionB",
  "optionC",
  "optionD",
  "optionE",
  "optionF",
  "answer",
  "left1",
  "left2",
  "left3",
  "left4",
  "right1",
  "right2",
  "right3",
  "right4",
  "modelAnswer",
  "criteria",
  "language",
  "starterCode",
  "explanation",
  "difficulty",
  "rightsBasis",
] as const;

export type FieldKey = (typeof fieldKeys)[number];

const squash = (text: string) => text.toLowerCase().replace(/[^a-z0-9]+/g, "");

// Headers teachers actually write, squashed (lower case, letters and digits only).
const aliases: Record<FieldKey, string[]> = {
  externalId: ["externalid", "id", "ref", "reference", "questionid", "qid", "srno", "no"],
  chapterKey: ["chapterkey", "chapter", "chapterid", "unit"],
  type: ["type", "questiontype", "responsetype", "kind", "qtype"],
  marks: ["marks", "mark", "score", "points"],
  stem: ["stem", "question", "questiontext", "text"],
  optionA: ["optiona", "a", "option1", "opta"],
  optionB: ["optionb", "b", "option2", "optb"],
  optionC: ["optionc", "c", "option3", "optc"],
  optionD: ["optiond", "d", "option4", "optd"],
  optionE: ["optione", "e", "option5", "opte"],
  optionF: ["optionf", "f", "option6", "optf"],
  answer: ["answer", "correct", "correctanswer", "key", "answerkey"],
  left1: ["left1", "lefta1", "columna1"],
  left2: ["left2", "lefta2", "columna2"],
  left3: ["left3", "lefta3", "columna3"],
  left4: ["left4", "lefta4", "columna4"],
  right1: ["right1", "rightb1", "columnb1"],
  right2: ["right2", "rightb2", "columnb2"],
  right3: ["right3", "rightb3", "columnb3"],
  right4: ["right4", "rightb4", "columnb4"],
  modelAnswer: ["modelanswer", "model", "sampleanswer"],
  criteria: ["criteria", "rubric", "markingpoints", "markingscheme"],
  language: ["language", "lang"],
  starterCode: ["startercode", "starter", "code"],
  explanation: ["explanation", "solution", "reason"],
  difficulty: ["difficulty", "level"],
  rightsBasis: ["rightsbasis", "rights", "source", "copyright"],
};

const knownNames = new Set(Object.values(aliases).flat());

/** Whether a header cell names a question field, as a key or as teachers write it. */
export function isFieldName(header: string): boolean {
  return knownNames.has(squash(header));
}

/** A suggested header for every field key of a sheet ("" when none fits); each header once. */
export function suggestMapping(headers: readonly string[]): Record<string, string> {
  const used = new Set<string>();
  const mapping: Record<string, string> = {};
  for (const key of fieldKeys) {
    const hit = headers.find((h) => !used.has(h) && aliases[key].includes(squash(h)));
    if (hit !== undefined) used.add(hit);
    mapping[key] = hit ?? "";
  }
  return mapping;
}

const typeAliases: Record<string, QuestionType> = {
  singlechoice: "single_choice",
  mcq: "single_choice",
  mcq1: "single_choice",
  multiplechoice: "single_choice",
  multiselect: "multi_select",
  mcq2: "multi_select",
  mcq3: "multi_select",
  multiplechoicetwocorrectanswers: "multi_select",
  multiplechoicethreecorrectanswers: "multi_select",
  truefalse: "true_false",
  trueorfalse: "true_false",
  statetrueorfalse: "true_false",
  fillblank: "fill_blank",
  fillintheblank: "fill_blank",
  fillintheblanks: "fill_blank",
  matchingset: "matching_set",
  match: "matching_set",
  matchthefollowing: "matching_set",
  shortanswer: "short_answer",
  answerinbrief: "short_answer",
  programming: "programming",
  program: "programming",
};

/** The response type a cell names (a type key or a Board phrase), or null. */
export function typeOf(cell: string): QuestionType | null {
  return typeAliases[squash(cell)] ?? null;
}
