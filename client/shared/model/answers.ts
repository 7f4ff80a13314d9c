import type { Answer, AttemptItem, Pair, QuestionBody, QuestionType } from "./types";
import { maxTextLength } from "./types";

// Plain code-unit order: ids are short ASCII texts and the service sorts them the same way.
export function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function sortedIds(ids: readonly string[]): string[] {
  return [...ids].sort(compareIds);
}

function sortedPairs(pairs: readonly Pair[]): Pair[] {
  return [...pairs].sort(
    (x, y) => compareIds(x.leftId, y.leftId) || compareIds(x.rightId, y.rightId),
  );
}

export function answersEqual(a: Answer | undefined, b: Answer | undefined): boolean {
  const x = a ?? null;
  const y = b ?? null;
  if (x === null || y === null) return x === y;
  switch (x.kind) {
    case "text":
      return y.kind === "text" && x.text === y.text;
    case "boolean":
      return y.kind === "boolean" && x.value === y.value;
    case "options": {
      if (y.kind !== "options" || x.optionIds.length !== y.optionIds.length) return false;
      const p = sortedIds(x.optionIds);
      const q = sortedIds(y.optionIds);
      return p.every((id, i) => id === q[i]);
    }
    case "pairs": {
      if (y.kind !== "pairs" || x.pairs.length !== y.pairs.length) return false;
      const p = sortedPairs(x.pairs);
      const q = sortedPairs(y.pairs);
      return p.every((pair, i) => pair.leftId === q[i]?.leftId && pair.rightId === q[i]?.rightId);
    }
  }
}

function hasNoRepeats(ids: readonly string[]): boolean {
  return new Set(ids).size === ids.length;
}

// Whether the service would take this answer for the question (null always fits).
export function isValidAnswer(body: QuestionBody, answer: Answer): boolean {
  if (answer === null) return true;
  switch (body.type) {
    case "single_choice":
    case "multi_select": {
      if (answer.kind !== "options" || answer.optionIds.length === 0) return false;
      const known = new Set(body.options.map((o) => o.id));
      const limit = body.type === "single_choice" ? 1 : body.requiredSelections;
      return (
        answer.optionIds.every((id) => known.has(id)) &&
        hasNoRepeats(answer.optionIds) &&
        answer.optionIds.length <= limit
      );
    }
    case "true_false":
      return answer.kind === "boolean";
    case "matching_set": {
      if (answer.kind !== "pairs" || answer.pairs.length === 0) return false;
      const left = new Set(body.left.map((e) => e.id));
      const right = new Set(body.right.map((e) => e.id));
      return (
        hasNoRepeats(answer.pairs.map((p) => p.leftId)) &&
        answer.pairs.every((p) => left.has(p.leftId) && right.has(p.rightId))
      );
    }
    case "fill_blank":
    case "short_answer":
    case "programming":
      return answer.kind === "text" && answer.text.length <= maxTextLength;
  }
}

// Reads an answer from outside JSON; undefined when it is not one.
export function readAnswer(value: unknown): Answer | undefined {
  if (value === null) return null;
  if (typeof value !== "object" || Array.isArray(value)) return undefined;
  const v = value as Record<string, unknown>;
  switch (v.kind) {
    case "text":
      return typeof v.text === "string" ? { kind: "text", text: v.text } : undefined;
    case "boolean":
      return typeof v.value === "boolean" ? { kind: "boolean", value: v.value } : undefined;
    case "options":
      return Array.isArray(v.optionIds) && v.optionIds.every((id) => typeof id === "string")
        ? { kind: "options", optionIds: [...(v.optionIds as string[])] }
        : undefined;
    case "pairs": {
      if (!Array.isArray(v.pairs)) return undefined;
      const pairs: Pair[] = [];
      for (const p of v.pairs as unknown[]) {
        if (typeof p !== "object" || p === null) return undefined;
        const { leftId, rightId } = p as Record<string, unknown>;
        if (typeof leftId !== "string" || typeof rightId !== "string") return undefined;
        pairs.push({ leftId, rightId });
      }
      return { kind: "pairs", pairs };
    }
    default:
      return undefined;
  }
}

export function toggleOption(current: Answer, type: QuestionType, optionId: string): Answer {
  if (type !== "multi_select") return { kind: "options", optionIds: [optionId] };
  const ids = current?.kind === "options" ? current.optionIds : [];
  const next = ids.includes(optionId) ? ids.filter((id) => id !== optionId) : [...ids, optionId];
  return { kind: "options", optionIds: sortedIds(next) };
}

export function optionLimitReached(current: Answer, limit: number, optionId: string): boolean {
  const ids = current?.kind === "options" ? current.optionIds : [];
  return ids.length >= limit && !ids.includes(optionId);
}

export function setMatch(current: Answer, leftId: string, rightId: string): Answer {
  const pairs = (current?.kind === "pairs" ? current.pairs : []).filter((p) => p.leftId !== leftId);
  if (rightId !== "") pairs.push({ leftId, rightId });
  if (pairs.length === 0) return null;
  return { kind: "pairs", pairs: pairs.sort((x, y) => compareIds(x.leftId, y.leftId)) };
}

export function matchOf(answer: Answer, leftId: string): string {
  if (answer?.kind !== "pairs") return "";
  return answer.pairs.find((p) => p.leftId === leftId)?.rightId ?? "";
}

export function textAnswer(text: string): Answer {
  return text.trim() === "" ? null : { kind: "text", text };
}

export function booleanAnswer(value: boolean): Answer {
  return { kind: "boolean", value };
}

export function isAnswered(answer: Answer | undefined): boolean {
  if (answer === null || answer === undefined) return false;
  return !(answer.kind === "text" && answer.text.trim() === "");
}

export function answeredCount(answers: readonly (Answer | undefined)[]): number {
  return answers.filter(isAnswered).length;
}

export function firstUnanswered(answers: readonly (Answer | undefined)[]): number {
  return answers.findIndex((a) => !isAnswered(a));
}

export interface SectionSummary {
  sectionId: string;
  indexes: number[];
  answered: number;
}

export function sectionSummary(
  items: readonly AttemptItem[],
  answers: readonly (Answer | undefined)[],
): SectionSummary[] {
  const sections = new Map<string, SectionSummary>();
  items.forEach((item, index) => {
    let section = sections.get(item.sectionId);
    if (!section) {
      section = { sectionId: item.sectionId, indexes: [], answered: 0 };
      sections.set(item.sectionId, section);
    }
    section.indexes.push(index);
    if (isAnswered(answers[index])) section.answered += 1;
  });
  return [...sections.values()];
}
