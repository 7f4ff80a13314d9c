import {
  QUESTION_CODE_MAX,
  QUESTION_ITEM_MAX,
} from "../../core/service/catalogue/teacherAuthoring";
import { useId } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { QuestionType } from "../../shared/model/types";
import {
  fieldList,
  fieldText,
  languages,
  pairIds,
  shapeIds,
  shapeOf,
  singleIds,
  type AuthoringFields,
} from "./authoring";

export interface AnswerEditorProps {
  type: QuestionType;
  fields: AuthoringFields;
  onChange(key: string, value: string | readonly string[]): void;
}

function TextField({
  id,
  label,
  value,
  testId,
  multiline = false,
  code = false,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  testId?: string;
  multiline?: boolean;
  code?: boolean;
  onChange(value: string): void;
}) {
  return (
    <Field label={label} id={id} controlClassName={code ? "vx-code-input" : undefined}>
      {(control) =>
        multiline ? (
          <textarea
            {...control}
            data-testid={testId}
            value={value}
            spellCheck={!code}
            rows={code ? 8 : 4}
            maxLength={QUESTION_CODE_MAX}
            onChange={(event) => onChange(event.target.value)}
          />
        ) : (
          <input
            {...control}
            type="text"
            data-testid={testId}
            value={value}
            maxLength={QUESTION_ITEM_MAX}
            onChange={(event) => onChange(event.target.value)}
          />
        )
      }
    </Field>
  );
}

function Radios({
  name,
  legend,
  testId,
  choices,
  value,
  onChange,
}: {
  name: string;
  legend: string;
  testId: string;
  choices: readonly { value: string; label: string }[];
  value: string;
  onChange(value: string): void;
}) {
  return (
    <fieldset className="vx-fieldset" data-testid={testId}>
      <legend>{legend}</legend>
      <div className="vx-cluster">
        {choices.map((c) => (
          <label key={c.value} className="vx-choice">
            <input
              type="radio"
              name={name}
              value={c.value}
              checked={value === c.value}
              onChange={() => onChange(c.value)}
            />
            {c.label}
          </label>
        ))}
      </div>
    </fieldset>
  );
}

/** The answer inputs of one response type, over the form's flat field record. */
export function AnswerEditor({ type, fields, onChange }: AnswerEditorProps) {
  const { t } = useI18n();
  const id = useId();
  const text = (key: string) => fieldText(fields, key);
  const optionFields = (ids: readonly string[]) =>
    ids.map((o) => (
      <TextField
        key={o}
        id={`${id}-option-${o}`}
        testId={`option-${o}`}
        label={t("desktop.teacher.questions.option", { id: o.toUpperCase() })}
        value={text(`option-${o}`)}
        onChange={(v) => onChange(`option-${o}`, v)}
      />
    ));
  const modelAndCriteria = (code: boolean) => (
    <>
      <TextField
        id={`${id}-model`}
        testId="model-answer"
        label={t("desktop.teacher.questions.modelAnswer")}
        value={text("modelAnswer")}
        multiline
        code={code}
        onChange={(v) => onChange("modelAnswer", v)}
      />
      <TextField
        id={`${id}-criteria`}
        testId="criteria"
        label={t("desktop.teacher.questions.criteria")}
        value={text("criteria")}
        multiline
        onChange={(v) => onChange("criteria", v)}
      />
    </>
  );

  switch (type) {
    case "single_choice":
      return (
        <div className="vx-stack">
          {optionFields(singleIds)}
          <Radios
            name={`${id}-correct`}
            legend={t("desktop.teacher.questions.correct")}
            testId="correct"
            choices={singleIds.map((o) => ({ value: o, label: o.toUpperCase() }))}
            value={text("answer")}
            onChange={(v) => onChange("answer", v)}
          />
        </div>
      );
    case "multi_select": {
      const shape = shapeOf(fields);
      const ids = shapeIds[shape];
      const ticked = fieldList(fields, "correct");
      const toggle = (o: string) =>
        onChange("correct", ticked.includes(o) ? ticked.filter((x) => x !== o) : [...ticked, o]);
      return (
        <div className="vx-stack">
          <Radios
            name={`${id}-shape`}
            legend={t("desktop.teacher.questions.shape")}
            testId="shape"
            choices={[
              { value: "mcq2", label: t("teacher.questions.shape.mcq2") },
              { value: "mcq3", label: t("teacher.questions.shape.mcq3") },
            ]}
            value={shape}
            onChange={(v) => onChange("shape", v)}
          />
          {optionFields(ids)}
          <fieldset className="vx-fieldset" data-testid="correct">
            <legend>
              {t("teacher.questions.correctCount", { count: shape === "mcq3" ? 3 : 2 })}
            </legend>
            <div className="vx-cluster">
              {ids.map((o) => (
                <label key={o} className="vx-choice">
                  <input type="checkbox" checked={ticked.includes(o)} onChange={() => toggle(o)} />
                  {o.toUpperCase()}
                </label>
              ))}
            </div>
          </fieldset>
        </div>
      );
    }
    case "true_false":
      return (
        <Radios
          name={`${id}-tf`}
          legend={t("desktop.teacher.questions.correct")}
          testId="answer"
          choices={[
            { value: "true", label: t("desktop.teacher.questions.true") },
            { value: "false", label: t("desktop.teacher.questions.false") },
          ]}
          value={text("answer")}
          onChange={(v) => onChange("answer", v)}
        />
      );
    case "fill_blank":
      return (
        <TextField
          id={`${id}-accepted`}
          testId="accepted-answers"
          label={t("desktop.teacher.questions.accepted")}
          value={text("answer")}
          onChange={(v) => onChange("answer", v)}
        />
      );
    case "matching_set":
      return (
        <div className="vx-stack">
          {pairIds.map((p) => (
            <fieldset key={p} className="vx-fieldset" data-testid={`pair-${p}`}>
              <legend>{t("desktop.teacher.questions.pair", { id: p })}</legend>
              <div className="vx-pair-row">
                <TextField
                  id={`${id}-left-${p}`}
                  label={t("desktop.teacher.questions.left", { id: p })}
                  value={text(`left-${p}`)}
                  onChange={(v) => onChange(`left-${p}`, v)}
                />
                <TextField
                  id={`${id}-right-${p}`}
                  label={t("desktop.teacher.questions.right", { id: p })}
                  value={text(`right-${p}`)}
                  onChange={(v) => onChange(`right-${p}`, v)}
                />
                <Field
                  label={t("desktop.teacher.questions.matches", { id: p })}
                  id={`${id}-match-${p}`}
                >
                  {(control) => (
                    <input
                      {...control}
                      inputMode="numeric"
                      maxLength={2}
                      value={text(`match-${p}`)}
                      onChange={(event) => onChange(`match-${p}`, event.target.value)}
                    />
                  )}
                </Field>
              </div>
            </fieldset>
          ))}
        </div>
      );
    case "short_answer":
      return <div className="vx-stack">{modelAndCriteria(false)}</div>;
    case "programming":
      return (
        <div className="vx-stack">
          <Radios
            name={`${id}-language`}
            legend={t("desktop.teacher.questions.language")}
            testId="language"
            choices={languages.map((l) => ({ value: l, label: l.toUpperCase() }))}
            value={text("language")}
            onChange={(v) => onChange("language", v)}
          />
          <TextField
            id={`${id}-starter`}
            testId="starter-code"
            label={t("desktop.teacher.questions.starterCode")}
            value={text("starterCode")}
            multiline
            code
            onChange={(v) => onChange("starterCode", v)}
          />
          {modelAndCriteria(true)}
        </div>
      );
  }
}
