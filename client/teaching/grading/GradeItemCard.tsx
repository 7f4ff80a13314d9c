import { useId, useRef, useState, type FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";
import type { GradingItem, GradingRow } from "../../core/service/catalogue/teacher";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { parseWholeNumber } from "../../core/ui/wholeNumber";
import { FEEDBACK_MAX, fieldsOf, totalOf, type MarkFields } from "./marks";
import type { QueueEditor, QueueEditorState } from "./queueEditor";
import { AnswerText } from "./QueueView";

interface Draft {
  fields: MarkFields;
  feedback: string;
  // The generation the teacher saw when they started typing: the save is guarded by it.
  seen: number | null;
}

/**
 * One item of a student's test. Once edited, the card keeps the teacher's input whatever the
 * queue brings until it is saved, or until the teacher takes the latest marks after a conflict.
 */
export function GradeItemCard({
  row,
  item,
  editor,
  state,
  onDirty,
}: {
  row: GradingRow;
  item: GradingItem;
  editor: QueueEditor;
  state: QueueEditorState;
  onDirty(index: number, dirty: boolean): void;
}) {
  const { t } = useI18n();
  const ids = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const typeLabel = t(`mobile.teacher.kind.${item.responseType}`);
  return (
    <li className="vx-card vx-stack-tight" data-testid={`grade-item-${item.index}`}>
      <h2 ref={heading} id={`${ids}-title`} className="vx-list-row__title" tabIndex={-1}>
        {t("mobile.teacher.grading.item", {
          index: item.index + 1,
          type: typeLabel.startsWith("mobile.teacher.kind.") ? item.responseType : typeLabel,
        })}
      </h2>
      {item.stem ? (
        <p className="vx-text-block" lang={/[\u0900-\u097f]/.test(item.stem) ? "mr" : "en"}>
          {item.stem}
        </p>
      ) : null}
      {!item.counted ? (
        <p className="vx-notice vx-notice--warning" data-testid={`not-counted-${item.index}`}>
          {t("desktop.teacher.grading.notCounted")}
        </p>
      ) : null}
      <h3 className="vx-field-label">{t("desktop.teacher.grading.studentAnswer")}</h3>
      {item.response === null ? (
        <p className="vx-muted">{t("desktop.teacher.grading.noAnswer")}</p>
      ) : (
        <AnswerText text={item.response} testId={`response-${item.index}`} />
      )}
      {item.pairs && item.pairs.length > 0 ? (
        <ul className="vx-list">
          {item.pairs.map((p, i) => (
            <li key={i} data-correct={p.correct}>
              {t("desktop.teacher.grading.pair", {
                left: p.left,
                chosen: p.chosen ?? t("desktop.teacher.grading.noAnswer"),
                key: p.key,
              })}
            </li>
          ))}
        </ul>
      ) : null}
      {item.modelAnswer && item.status !== "auto" ? (
        <details>
          <summary>{t("desktop.teacher.grading.modelAnswer")}</summary>
          <AnswerText text={item.modelAnswer} />
        </details>
      ) : null}
      {item.status === "auto" ? (
        <p>
          {t("mobile.teacher.grading.auto")}
          {" · "}
          {t("mobile.common.marks", { awarded: item.awarded ?? 0, max: item.max })}
        </p>
      ) : item.counted ? (
        <MarkForm
          row={row}
          item={item}
          editor={editor}
          state={state}
          onDirty={onDirty}
          onSaved={() => heading.current?.scrollIntoView?.({ block: "nearest" })}
        />
      ) : null}
    </li>
  );
}

function MarkForm({
  row,
  item,
  editor,
  state,
  onDirty,
  onSaved,
}: {
  row: GradingRow;
  item: GradingItem;
  editor: QueueEditor;
  state: QueueEditorState;
  onDirty(index: number, dirty: boolean): void;
  onSaved(): void;
}) {
  const { t, errorText } = useI18n();
  const ids = useId();
  const attemptId = row.attemptId!;
  const [draft, setDraft] = useState<Draft | null>(null);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<Failure | null>(null);
  const [conflict, setConflict] = useState(false);
  const fields = draft?.fields ?? fieldsOf(item);
  const feedback = draft?.feedback ?? item.feedback ?? "";
  const total = totalOf(item, fields);
  const saving = state.saving.has(attemptId);
  const released = row.released;
  const locked = released || saving;

  const change = (next: Partial<Omit<Draft, "seen">>) => {
    if (locked) return;
    setSaved(false);
    setError(null);
    setDraft({ fields, feedback, seen: draft?.seen ?? row.generation, ...next });
    onDirty(item.index, true);
  };
  const follow = () => {
    setDraft(null);
    setConflict(false);
    setError(null);
    onDirty(item.index, false);
  };

  const save = async (e?: FormEvent) => {
    e?.preventDefault();
    if (locked || editor.blocked || total === null) return;
    const result = await editor.save(attemptId, {
      expectedGeneration: editor.expectedFor(attemptId, draft?.seen ?? row.generation),
      itemIndex: item.index,
      awarded: total.awarded,
      feedback: feedback.trim(),
      ...(total.criteria ? { criteria: total.criteria } : {}),
    });
    editor.reload();
    if (result.ok) {
      follow();
      setSaved(true);
      onSaved();
    } else {
      setError(result.error);
      setConflict(result.error.code === "REVISION_CONFLICT" && draft !== null);
    }
  };

  const markField = (
    key: string,
    label: string,
    value: string,
    max: number,
    set: (v: string) => void,
    testId: string,
  ) => {
    const invalid = value.trim() !== "" && parseWholeNumber(value, 0, max) === null;
    return (
      <Field
        key={key}
        label={label}
        id={`${ids}-${key}`}
        controlClassName="vx-mark-field"
        invalid={invalid}
      >
        {(control) => (
          <input
            {...control}
            inputMode="numeric"
            data-testid={testId}
            value={value}
            disabled={locked}
            onChange={(e) => set(e.target.value)}
          />
        )}
      </Field>
    );
  };

  return (
    <form className="vx-stack-tight" onSubmit={(e) => void save(e)}>
      <div className="vx-cluster">
        {item.criteria.length > 0
          ? item.criteria.map((c) =>
              markField(
                c.id,
                t("mobile.teacher.grading.criterion", { description: c.description, max: c.max }),
                fields.criteria[c.id] ?? "",
                c.max,
                (v) =>
                  change({ fields: { ...fields, criteria: { ...fields.criteria, [c.id]: v } } }),
                `criterion-${item.index}-${c.id}`,
              ),
            )
          : markField(
              "awarded",
              t("desktop.teacher.grading.awarded", { max: item.max }),
              fields.awarded,
              item.max,
              (v) => change({ fields: { ...fields, awarded: v } }),
              `awarded-${item.index}`,
            )}
      </div>
      <Field
        label={t("desktop.teacher.grading.feedback")}
        id={`${ids}-feedback`}
        messageTestId={`feedback-count-${item.index}`}
        hint={
          <>
            {released
              ? t("desktop.teacher.grading.feedbackLocked")
              : t("desktop.teacher.grading.feedbackHint")}
            {" · "}
            {t("common.charCount", { used: feedback.length, max: FEEDBACK_MAX })}
          </>
        }
      >
        {(control) => (
          <textarea
            {...control}
            rows={3}
            maxLength={FEEDBACK_MAX}
            data-testid={`feedback-${item.index}`}
            value={feedback}
            readOnly={released}
            disabled={saving}
            onChange={(e) => change({ feedback: e.target.value })}
          />
        )}
      </Field>
      {error ? (
        <div className="vx-notice vx-notice--danger" role="alert">
          <p className="vx-notice__text">
            {conflict ? t("desktop.teacher.grading.conflict") : errorText(error.code)}
          </p>
          {conflict ? (
            <div className="vx-cluster">
              <button
                type="button"
                className="vx-button vx-button--secondary"
                disabled={state.reading}
                onClick={follow}
              >
                {t("desktop.teacher.grading.useLatest")}
              </button>
              <button
                type="button"
                className="vx-button vx-button--secondary"
                disabled={state.reading}
                onClick={() => {
                  // Builds on the marks now stored; the next save overwrites them knowingly.
                  setDraft((d) => (d ? { ...d, seen: row.generation } : d));
                  setConflict(false);
                  setError(null);
                }}
              >
                {t("desktop.teacher.grading.keepMine")}
              </button>
            </div>
          ) : null}
        </div>
      ) : null}
      {saved ? (
        <p className="vx-notice vx-notice--success" role="status">
          {t("desktop.teacher.grading.saved")}
        </p>
      ) : null}
      <FormActions
        submit={t("mobile.common.save")}
        testId={`save-item-${item.index}`}
        ready={!editor.blocked && total !== null && !released}
        busy={saving}
      />
    </form>
  );
}
