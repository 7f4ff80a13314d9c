import { questionTypes, type QuestionType } from "../../shared/model/types";
import { isRecord, refusal, type DemoReply } from "../http";

// Reading what a student asks to practise.

const MODES = ["full", "retry_mistakes", "weak_topics", "question_type", "chapter"] as const;
type Mode = (typeof MODES)[number];

export type StartChoice =
  | { mode: "full" | "retry_mistakes" | "weak_topics" }
  | { mode: "chapter"; chapterKey: string }
  | { mode: "question_type"; type: QuestionType };

/** The session a start request asks for, or the refusal its fields earn. */
export function readStart(
  body: unknown,
  chapterKnown: (key: string) => boolean,
): StartChoice | DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["mode"]);
  const mode = body.mode as Mode;
  if (!MODES.includes(mode)) return refusal(400, "VALIDATION_FAILED", ["mode"]);
  const strings = (v: unknown) => Array.isArray(v) && v.every((x) => typeof x === "string");
  const chapterKeys = body.chapterKeys ?? [];
  const responseTypes = body.responseTypes ?? [];
  if (!strings(chapterKeys)) return refusal(400, "VALIDATION_FAILED", ["chapterKeys"]);
  if (!strings(responseTypes)) return refusal(400, "VALIDATION_FAILED", ["responseTypes"]);
  const keys = chapterKeys as string[];
  const types = responseTypes as string[];
  switch (mode) {
    case "chapter": {
      if (keys.length !== 1) return refusal(400, "VALIDATION_FAILED", ["chapterKeys"]);
      const chapterKey = keys[0]!;
      if (!chapterKnown(chapterKey)) return refusal(422, "CHAPTER_UNKNOWN", ["chapterKeys"]);
      return { mode, chapterKey };
    }
    case "question_type": {
      if (types.length !== 1) return refusal(400, "VALIDATION_FAILED", ["responseTypes"]);
      const type = types[0] as QuestionType;
      if (!questionTypes.includes(type)) return refusal(422, "TYPE_UNSUPPORTED", ["responseTypes"]);
      return { mode, type };
    }
    default:
      return { mode };
  }
}
