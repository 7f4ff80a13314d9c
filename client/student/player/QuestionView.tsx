import { memo, useState, type ComponentType } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { chosenCount, groupOfItem } from "../../shared/model/choiceGroups";
import type { Answer, AttemptItem, ChoiceGroup, Question } from "../../shared/model/types";
import { AnswerInput, canShow } from "./inputs";

export interface QuestionViewProps {
  index: number;
  total: number;
  question: Question;
  answer: Answer;
  draft: string | undefined;
  disabled: boolean;
  flagged: boolean;
  groups: readonly ChoiceGroup[];
  marked: readonly number[];
  counted: boolean;
  /** The service's code when it refused this question's answer; null otherwise. */
  refused: string | null;
  onAnswer(index: number, answer: Answer): void;
  /** Takes a refused answer back, so the student is never stuck on a choice that cannot be unpicked. */
  onClear(index: number): void;
  onType(index: number, text: string): void;
  onCommit(index: number): void;
  onFlag(index: number): void;
  /** Answers whether the mark was refused because the group is full. */
  onMarkCounted(index: number, counted: boolean): Promise<"too_many" | null>;
  /** Extra tools for this question (practice bookmarks), with the item they act on. */
  tools?: ComponentType<{ item: AttemptItem; index: number; stem: string }>;
  item?: AttemptItem;
}

function ChoiceGroupBox({
  index,
  groups,
  marked,
  counted,
  disabled,
  onMarkCounted,
}: QuestionViewProps) {
  const { t } = useI18n();
  const [tooMany, setTooMany] = useState(false);
  const group = groupOfItem(groups, index);
  if (!group) return null;
  const markedSet = new Set(marked);
  const chosen = chosenCount(group, markedSet);
  const toggle = async (next: boolean) => {
    setTooMany((await onMarkCounted(index, next)) === "too_many");
  };
  return (
    <div className="vx-card vx-stack-tight" data-testid="choice-group">
      <p>{t("exam.choice.rule", { counted: group.counted, offered: group.itemIndexes.length })}</p>
      <p className="vx-field-hint">{t("exam.choice.default")}</p>
      <span className="vx-chip" data-testid="choice-chosen">
        {t("exam.choice.chosen", { chosen, counted: group.counted })}
      </span>
      <label className="vx-choice">
        <input
          type="checkbox"
          data-testid="count-answer"
          checked={markedSet.has(index)}
          disabled={disabled}
          onChange={(e) => void toggle(e.target.checked)}
        />
        <span>{t("exam.choice.count")}</span>
      </label>
      <span className="vx-chip" data-testid="count-status">
        {t(counted ? "exam.choice.counts" : "exam.choice.notCounted")}
      </span>
      {tooMany ? (
        <p className="vx-notice vx-notice--warning" role="alert" data-testid="choice-too-many">
          {t("exam.choice.tooMany", { counted: group.counted })}
        </p>
      ) : null}
    </div>
  );
}

// Stems, options and code are the service's text: they are rendered as text, never as markup.
export const QuestionView = memo(function QuestionView(props: QuestionViewProps) {
  const { t } = useI18n();
  const { index, total, question, answer, draft, disabled, flagged } = props;
  return (
    <article className="vx-stack" data-testid={`question-${index}`}>
      <header className="vx-row vx-player-question__head">
        <h2 className="vx-player-question__number" tabIndex={-1}>
          {t("desktop.exam.question", { index: index + 1, total })}
        </h2>
        <span className="vx-chip">{t("desktop.exam.marksFor", { marks: question.marks })}</span>
        {total >= 2 ? (
          <button
            type="button"
            className="vx-button vx-button--ghost"
            data-testid="flag-review"
            aria-pressed={flagged}
            onClick={() => props.onFlag(index)}
          >
            {t(flagged ? "player.flag.remove" : "player.flag.add")}
          </button>
        ) : null}
        {props.tools && props.item ? (
          <props.tools item={props.item} index={index} stem={question.stem} />
        ) : null}
      </header>
      <p className="vx-player-stem" lang="en">
        {question.stem}
      </p>
      {props.refused !== null ? (
        <div className="vx-notice vx-notice--warning vx-stack-tight" data-testid="answer-refused">
          <p>{t("player.refused.notice", { reason: props.refused, question: index + 1 })}</p>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="clear-refused"
            disabled={disabled}
            onClick={() => props.onClear(index)}
          >
            {t("player.refused.clear")}
          </button>
        </div>
      ) : null}
      {!canShow(question) ? (
        <p className="vx-notice vx-notice--warning" role="status" data-testid="question-unreadable">
          {t("player.question.unreadable")}
        </p>
      ) : (
        <AnswerInput
          index={index}
          question={question}
          answer={answer}
          draft={draft}
          disabled={disabled}
          onAnswer={(a) => props.onAnswer(index, a)}
          onType={(text) => props.onType(index, text)}
          onCommit={() => props.onCommit(index)}
        />
      )}
      <ChoiceGroupBox {...props} />
    </article>
  );
});
