import { useId } from "react";
import type { ChangeEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import {
  booleanAnswer,
  matchOf,
  optionLimitReached,
  setMatch,
  toggleOption,
} from "../../shared/model/answers";
import type { Answer, Question } from "../../shared/model/types";
import { maxTextLength } from "../../shared/model/types";

export interface AnswerInputProps {
  index: number;
  question: Question;
  answer: Answer;
  /** The text being typed for this question, while it waits for its commit. */
  draft: string | undefined;
  disabled: boolean;
  /** A finished choice: committed at once. */
  onAnswer(answer: Answer): void;
  /** A keystroke in a text field: committed after a pause. */
  onType(text: string): void;
  /** The text field lost focus: what was typed is committed at once. */
  onCommit(): void;
}

const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const countFrom = 4000;

function letterOf(position: number): string {
  return letters[position] ?? String(position + 1);
}

function TextInput({
  index,
  question,
  answer,
  draft,
  disabled,
  onType,
  onCommit,
}: AnswerInputProps) {
  const { t } = useI18n();
  const body = question.body;
  const stored = answer?.kind === "text" ? answer.text : null;
  const starter = body.type === "programming" ? body.starterCode : "";
  const value = draft ?? stored ?? starter;
  const program = body.type === "programming";
  const typing = {
    maxLength: maxTextLength,
    value,
    disabled,
    onChange: (e: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) =>
      onType(e.target.value.slice(0, maxTextLength)),
    onBlur: onCommit,
  };
  return (
    <Field
      label={
        program
          ? t("player.program.label", { language: body.language })
          : t("desktop.exam.answerLabel")
      }
      hint={program ? t("desktop.exam.programmingNote") : undefined}
      count={{ used: value.length, max: maxTextLength, from: countFrom }}
      controlClassName={program ? "vx-player-code" : undefined}
    >
      {(control) =>
        body.type === "fill_blank" ? (
          <input
            {...control}
            {...typing}
            data-testid="answer-blank"
            data-item={index}
            type="text"
            autoComplete="off"
          />
        ) : (
          <textarea
            {...control}
            {...typing}
            data-testid={program ? "answer-program" : "answer-written"}
            rows={program ? 15 : 6}
            spellCheck={!program}
          />
        )
      }
    </Field>
  );
}

function OptionsInput({ question, answer, disabled, onAnswer }: AnswerInputProps) {
  const { t } = useI18n();
  const name = useId();
  const body = question.body;
  if (body.type !== "single_choice" && body.type !== "multi_select") return null;
  const multi = body.type === "multi_select";
  const chosen = answer?.kind === "options" ? answer.optionIds : [];
  const pick = (optionId: string) => {
    const next = toggleOption(answer, body.type, optionId);
    onAnswer(next?.kind === "options" && next.optionIds.length === 0 ? null : next);
  };
  return (
    <fieldset className="vx-player-options" lang="en">
      {multi ? (
        <legend className="vx-field-hint" data-testid="select-exactly">
          {t("player.selectExactly", { count: body.requiredSelections })}
        </legend>
      ) : null}
      {body.options.map((option, position) => {
        const selected = chosen.includes(option.id);
        const limited = multi && optionLimitReached(answer, body.requiredSelections, option.id);
        return (
          <label key={option.id} className="vx-choice" data-selected={selected || undefined}>
            <input
              type={multi ? "checkbox" : "radio"}
              name={name}
              value={option.id}
              checked={selected}
              disabled={disabled || limited}
              onChange={() => pick(option.id)}
            />
            <span className="vx-player-letter">{letterOf(position)}</span>
            <span>{option.text}</span>
          </label>
        );
      })}
    </fieldset>
  );
}

function TrueFalseInput({ answer, disabled, onAnswer }: AnswerInputProps) {
  const { t } = useI18n();
  const name = useId();
  const value = answer?.kind === "boolean" ? answer.value : null;
  return (
    <fieldset className="vx-player-options">
      {[true, false].map((v) => (
        <label key={String(v)} className="vx-choice">
          <input
            type="radio"
            name={name}
            checked={value === v}
            disabled={disabled}
            onChange={() => onAnswer(booleanAnswer(v))}
          />
          <span>{t(v ? "desktop.exam.true" : "desktop.exam.false")}</span>
        </label>
      ))}
    </fieldset>
  );
}

function MatchingInput({ question, answer, disabled, onAnswer }: AnswerInputProps) {
  const { t } = useI18n();
  const listId = useId();
  const body = question.body;
  if (body.type !== "matching_set") return null;
  return (
    <div className="vx-stack" data-testid="matching">
      <p className="vx-field-hint">{t("player.matching.hint")}</p>
      <h3 id={listId} className="vx-player-subtitle">
        {t("player.matching.right")}
      </h3>
      <ol aria-labelledby={listId} lang="en">
        {body.right.map((r) => (
          <li key={r.id}>{r.text}</li>
        ))}
      </ol>
      {body.left.map((left, position) => (
        <Field
          key={left.id}
          label={
            <span lang="en">
              {letterOf(position)}. {left.text}
            </span>
          }
        >
          {(control) => (
            <select
              {...control}
              data-testid={`match-${left.id}`}
              value={matchOf(answer, left.id)}
              disabled={disabled}
              onChange={(e) => onAnswer(setMatch(answer, left.id, e.target.value))}
            >
              <option value="">{t("player.matching.none")}</option>
              {body.right.map((r, n) => (
                <option key={r.id} value={r.id} lang="en">
                  {`${n + 1}. ${r.text}`}
                </option>
              ))}
            </select>
          )}
        </Field>
      ))}
    </div>
  );
}

function entries(v: unknown): boolean {
  return (
    Array.isArray(v) &&
    v.length > 0 &&
    v.every(
      (e: unknown) =>
        typeof e === "object" &&
        e !== null &&
        typeof (e as { id?: unknown }).id === "string" &&
        typeof (e as { text?: unknown }).text === "string",
    )
  );
}

/**
 * Whether a question as the service served it can be answered here. A body missing what its
 * input needs (a choice without options, lists that are not lists, a type this app does not
 * know) is shown as unreadable instead of taking the player down with it.
 */
export function canShow(question: Question): boolean {
  const body = question.body as unknown as Record<string, unknown> | null;
  if (typeof body !== "object" || body === null) return false;
  switch (body.type) {
    case "single_choice":
      return entries(body.options);
    case "multi_select":
      return (
        entries(body.options) &&
        Number.isInteger(body.requiredSelections) &&
        (body.requiredSelections as number) > 0
      );
    case "matching_set":
      return entries(body.left) && entries(body.right);
    case "programming":
      return body.starterCode === undefined || typeof body.starterCode === "string";
    case "true_false":
    case "fill_blank":
    case "short_answer":
      return true;
    default:
      return false;
  }
}

/** The answer input of one question; every value it hands on is valid for that question. */
export function AnswerInput(props: AnswerInputProps) {
  switch (props.question.body.type) {
    case "single_choice":
    case "multi_select":
      return <OptionsInput {...props} />;
    case "true_false":
      return <TrueFalseInput {...props} />;
    case "matching_set":
      return <MatchingInput {...props} />;
    case "fill_blank":
    case "short_answer":
    case "programming":
      return <TextInput {...props} />;
  }
}
