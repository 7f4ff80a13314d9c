import { useId, useRef, useState, type KeyboardEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { FIRST_CARDS, useGrowingList } from "../../core/ui/useGrowingList";
import { parseWholeNumber } from "../../core/ui/wholeNumber";
import type { Failure } from "../../core/result";
import type { GradingQueue } from "../../core/service/catalogue/teacher";
import { Field } from "../../core/ui/Field";
import { answersFor, markedCount, questionChoices, type AnswerToMark } from "./byQuestion";
import { fieldsOf, totalOf, type MarkFields } from "./marks";
import type { QueueEditor, QueueEditorState } from "./queueEditor";
import { AnswerText } from "./QueueView";

/** Marking one question across the class, names hidden, in the shared shuffled order. */
export function ByQuestion({
  queue,
  editor,
  state,
}: {
  queue: GradingQueue;
  editor: QueueEditor;
  state: QueueEditorState;
}) {
  const { t } = useI18n();
  const pickId = useId();
  const list = useRef<HTMLOListElement>(null);
  const [picked, setPicked] = useState<number | null>(null);
  const choices = questionChoices(queue);
  const index = choices.some((c) => c.index === picked) ? picked! : (choices[0]?.index ?? null);
  const answers = index === null ? [] : answersFor(queue, index);
  const shown = useGrowingList(answers, String(index), FIRST_CARDS);

  const focusAnswer = (n: number) => {
    list.current
      ?.querySelector<HTMLElement>(`[data-testid="by-question-answer-${n}"] [data-first]`)
      ?.focus();
  };

  return (
    <section
      className="vx-stack-tight"
      data-testid="grade-by-question"
      aria-labelledby={`${pickId}-title`}
    >
      <h2 id={`${pickId}-title`}>{t("desktop.teacher.grading.view.question")}</h2>
      <p className="vx-muted">{t("admin.grading.byQuestion.help")}</p>
      {index === null ? (
        <p className="vx-muted" data-testid="by-question-none">
          {t("desktop.teacher.grading.byQuestion.none")}
        </p>
      ) : (
        <>
          <Field label={t("desktop.teacher.grading.byQuestion.pick")} id={pickId}>
            {(control) => (
              <select
                {...control}
                data-testid="by-question-pick"
                value={index}
                disabled={state.saving.size > 0}
                onChange={(e) => setPicked(Number(e.target.value))}
              >
                {choices.map((c) => (
                  <option key={c.index} value={c.index}>
                    {t("admin.grading.byQuestion.option", { no: c.index + 1, max: c.max })}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <p role="status" data-testid="by-question-progress">
            {t("desktop.teacher.grading.byQuestion.progress", {
              done: markedCount(answers),
              total: answers.length,
            })}
          </p>
          <ol className="vx-list" ref={list}>
            {shown.map((answer, i) => (
              <AnswerEntry
                key={`${answer.row.attemptId}:${index}`}
                n={i + 1}
                answer={answer}
                editor={editor}
                state={state}
                onSaved={() => focusAnswer(i + 2)}
              />
            ))}
          </ol>
        </>
      )}
    </section>
  );
}

function AnswerEntry({
  n,
  answer,
  editor,
  state,
  onSaved,
}: {
  n: number;
  answer: AnswerToMark;
  editor: QueueEditor;
  state: QueueEditorState;
  onSaved(): void;
}) {
  const { t, errorText } = useI18n();
  const ids = useId();
  const { row, item } = answer;
  const attemptId = row.attemptId!;
  const [draft, setDraft] = useState<{ fields: MarkFields; seen: number | null } | null>(null);
  const [error, setError] = useState<Failure | null>(null);
  const fields = draft?.fields ?? fieldsOf(item);
  const total = totalOf(item, fields);
  const saving = state.saving.has(attemptId);
  // Released marks are final in this client.
  const locked = row.released || editor.blocked || saving;

  const edit = (change: (f: MarkFields) => MarkFields) => {
    if (locked) return;
    setError(null);
    setDraft({ fields: change(fields), seen: draft?.seen ?? row.generation });
  };
  const save = async () => {
    if (locked || total === null) return;
    const result = await editor.save(attemptId, {
      expectedGeneration: editor.expectedFor(attemptId, draft?.seen ?? row.generation),
      itemIndex: item.index,
      awarded: total.awarded,
      // Marking by question leaves the feedback as it is.
      feedback: (item.feedback ?? "").trim().slice(0, 1000),
      ...(total.criteria ? { criteria: total.criteria } : {}),
    });
    editor.reload();
    if (result.ok) {
      setDraft(null);
      onSaved();
    } else {
      setError(result.error);
    }
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    void save();
  };

  const field = (
    id: string,
    label: string,
    value: string,
    max: number,
    first: boolean,
    set: (v: string) => void,
    testId: string,
  ) => (
    <Field
      key={id}
      label={label}
      id={`${ids}-${id}`}
      controlClassName="vx-mark-field"
      invalid={value.trim() !== "" && parseWholeNumber(value, 0, max) === null}
    >
      {(control) => (
        <input
          {...control}
          type="number"
          min={0}
          max={max}
          step={1}
          inputMode="numeric"
          data-testid={testId}
          data-first={first ? "" : undefined}
          value={value}
          disabled={locked}
          onChange={(e) => set(e.target.value)}
          onKeyDown={onKey}
        />
      )}
    </Field>
  );

  return (
    <li className="vx-card vx-stack-tight" data-testid={`by-question-answer-${n}`}>
      <h3 className="vx-list-row__title">
        {t("desktop.teacher.grading.byQuestion.answer", {
          n,
          status: t(`admin.grading.attempt.${item.status}`),
        })}
      </h3>
      {item.response === null ? (
        <p className="vx-muted">{t("desktop.teacher.grading.noAnswer")}</p>
      ) : (
        <AnswerText text={item.response} />
      )}
      <div className="vx-cluster">
        {item.criteria.length > 0
          ? item.criteria.map((c, i) =>
              field(
                c.id,
                t("desktop.teacher.grading.byQuestion.criterion", {
                  text: c.description,
                  max: c.max,
                }),
                fields.criteria[c.id] ?? "",
                c.max,
                i === 0,
                (v) => edit((f) => ({ ...f, criteria: { ...f.criteria, [c.id]: v } })),
                `bq-criterion-${n}-${c.id}`,
              ),
            )
          : field(
              "mark",
              t("desktop.teacher.grading.byQuestion.mark", { n, max: item.max }),
              fields.awarded,
              item.max,
              true,
              (v) => edit((f) => ({ ...f, awarded: v })),
              `bq-mark-${n}`,
            )}
      </div>
      {error ? (
        <div className="vx-notice vx-notice--danger" role="alert">
          {errorText(error.code)}
        </div>
      ) : null}
      <div>
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid={`bq-save-${n}`}
          disabled={locked || total === null}
          aria-busy={saving || undefined}
          onClick={() => void save()}
        >
          {t("desktop.teacher.grading.byQuestion.save", { n })}
        </button>
      </div>
    </li>
  );
}
