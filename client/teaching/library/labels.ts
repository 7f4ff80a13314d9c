import type { Tone } from "../ui/ToneChip";
import type { VersionState } from "../../core/service";
import type { MessageKey } from "../../core/i18n/catalog";
import type { QuestionType } from "../../shared/model/types";

export { levelLabel as levelName } from "../ui/levels";

export const kindKey: Record<QuestionType, MessageKey> = {
  single_choice: "mobile.teacher.kind.single_choice",
  multi_select: "mobile.teacher.kind.multi_select",
  true_false: "mobile.teacher.kind.true_false",
  fill_blank: "mobile.teacher.kind.fill_blank",
  matching_set: "mobile.teacher.kind.matching_set",
  short_answer: "mobile.teacher.kind.short_answer",
  programming: "mobile.teacher.kind.programming",
};

export function kindLabelKey(type: string): MessageKey {
  return kindKey[type as QuestionType] ?? "mobile.teacher.kind.single_choice";
}

export const stateKey: Record<VersionState, MessageKey> = {
  draft: "mobile.teacher.author.state.draft",
  in_review: "mobile.teacher.author.state.in_review",
  published: "mobile.teacher.author.state.published",
  superseded: "mobile.teacher.author.state.superseded",
};

export const stateTone: Record<VersionState, Tone> = {
  draft: "neutral",
  in_review: "warning",
  published: "success",
  superseded: "neutral",
};
