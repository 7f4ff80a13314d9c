import { QUESTION_TEXT_MAX } from "../../core/service/catalogue/teacherAuthoring";
import { useId, useMemo, useRef, useState } from "react";
import type { Member } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ok } from "../../core/result";
import type { CurriculumDetail, CurriculumEntry, QuestionContent } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { questionTypes, type QuestionType } from "../../shared/model/types";
import { AnswerEditor } from "./AnswerEditor";
import {
  buildBody,
  draftContent,
  draftProblems,
  lintNotes,
  suggestType,
  switchType,
  type AuthoringFields,
} from "./authoring";
import type { ApiSlice } from "../../core/service";
import { kindKey, levelName } from "./labels";

const cognitiveLevels: QuestionContent["cognitiveLevel"][] = [
  "knowledge",
  "understanding",
  "application",
  "skill",
];
const difficulties: QuestionContent["difficulty"][] = ["easy", "medium", "hard"];

export interface NewQuestionScreenProps {
  api: ApiSlice<{ teacherAuthoring: "curricula" | "curriculum" | "createQuestion" }>;
  member: Member;
  navigate: Navigate;
  /** A fresh idempotency key for each submission of the form. */
  newKey(): string;
}

/** The new-question form (route `newQuestion`). */
export function NewQuestionScreen(props: NewQuestionScreenProps) {
  const { t } = useI18n();
  const { api, member } = props;
  const curricula = useScreenRead(
    () => api.teacherAuthoring.curricula(member.schoolId),
    [api, member.schoolId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="new-question-form">
      <div className="vx-stack-tight">
        <h1>{t("desktop.frame.route.newQuestion")}</h1>
        <p className="vx-muted">{t("desktop.teacher.questions.newLead")}</p>
      </div>
      <ScreenReadView state={curricula.state} reload={curricula.reload}>
        {(list) => <QuestionForm {...props} curricula={list} />}
      </ScreenReadView>
    </section>
  );
}

function QuestionForm({
  api,
  member,
  navigate,
  newKey,
  curricula,
}: NewQuestionScreenProps & { curricula: CurriculumEntry[] }) {
  const { t } = useI18n();
  const id = useId();
  const runner = useActionRunner();
  const [picked, setPicked] = useState<string | null>(null);
  const curriculumId = picked ?? curricula[0]?.version.id ?? null;
  const detail = useScreenRead<CurriculumDetail | null>(
    () =>
      curriculumId === null
        ? Promise.resolve(ok(null))
        : api.teacherAuthoring.curriculum(member.schoolId, curriculumId),
    [api, member.schoolId, curriculumId],
  );
  const [chapter, setChapter] = useState("");
  const [instruction, setInstruction] = useState("");
  const [suggested, setSuggested] = useState<QuestionType | null>(null);
  const [type, setType] = useState<QuestionType>("single_choice");
  const [stem, setStem] = useState("");
  const [marks, setMarks] = useState("1");
  const [cognitive, setCognitive] = useState<QuestionContent["cognitiveLevel"]>("knowledge");
  const [difficulty, setDifficulty] = useState<QuestionContent["difficulty"]>("easy");
  const [fields, setFields] = useState<AuthoringFields>({ shape: "mcq2", language: "html" });
  const [explanation, setExplanation] = useState("");
  // One key per submission: a retry of the same form sends it again, any edit makes a new one.
  const key = useRef<string | null>(null);

  const loaded = detail.state.kind === "ready" ? detail.state.value : null;
  const chapters = useMemo(
    () => (loaded?.items ?? []).filter((item) => item.kind === "chapter"),
    [loaded],
  );
  // A chapter counts only once the chosen curriculum is loaded and lists it.
  const chapterKey = chapters.some((c) => c.sourceKey === chapter) ? chapter : "";
  const outcomeKeys = useMemo(
    () =>
      (loaded?.outcomes ?? []).filter((o) => o.chapterKey === chapterKey).map((o) => o.outcomeKey),
    [loaded, chapterKey],
  );

  const edit =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      if (runner.busy) return;
      key.current = null;
      set(value);
    };

  const form = {
    chapterKey,
    stem,
    marks,
    type,
    fields,
    outcomeKeys,
    difficulty,
    cognitiveLevel: cognitive,
    explanation,
  };
  const problems = draftProblems(form);
  const notes = lintNotes(
    buildBody(type, fields, chapterKey, outcomeKeys),
    fields,
    stem,
    explanation,
  );
  const canSave = curriculumId !== null && loaded !== null && problems.length === 0 && !runner.busy;

  const chooseType = edit((next: QuestionType) => {
    if (next === type) return;
    setType(next);
    setFields((current) => switchType(current));
  });

  const save = async () => {
    const content = draftContent(form);
    if (!canSave || content === null || curriculumId === null) return;
    key.current ??= newKey();
    const result = await runner.run(() =>
      api.teacherAuthoring.createQuestion(member.schoolId, { curriculumId, content }, key.current),
    );
    if (result?.ok) navigate({ name: "question", params: { versionId: result.value.version.id } });
  };

  return (
    <form
      className="vx-stack"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <fieldset className="vx-card vx-stack" data-testid="question-where" disabled={runner.busy}>
        <legend className="vx-card-title">{t("desktop.teacher.questions.where")}</legend>
        {curricula.length === 0 ? (
          <div className="vx-notice vx-notice--warning" role="note">
            {t("desktop.teacher.noSyllabus")}
          </div>
        ) : (
          <Field label={t("desktop.teacher.questions.class")} id={`${id}-curriculum`}>
            {(control) => (
              <select
                {...control}
                data-testid="curriculum"
                value={curriculumId ?? ""}
                onChange={(event) =>
                  edit((value: string) => {
                    setPicked(value);
                    setChapter("");
                  })(event.target.value)
                }
              >
                {curricula.map((c) => (
                  <option key={c.version.id} value={c.version.id}>
                    {levelName(c.version.classLevel)}
                  </option>
                ))}
              </select>
            )}
          </Field>
        )}
        {curriculumId !== null ? (
          <Field label={t("desktop.teacher.questions.chapter")} id={`${id}-chapter`}>
            {(control) => (
              <>
                <select
                  {...control}
                  data-testid="question-chapter"
                  value={chapterKey}
                  disabled={loaded === null}
                  onChange={(event) => edit(setChapter)(event.target.value)}
                >
                  <option value="">{t("desktop.teacher.questions.choose")}</option>
                  {chapters.map((c) => (
                    <option key={c.sourceKey} value={c.sourceKey}>
                      {c.title}
                    </option>
                  ))}
                </select>
                {detail.state.kind !== "ready" ? (
                  <ScreenReadView state={detail.state} reload={detail.reload}>
                    {() => null}
                  </ScreenReadView>
                ) : null}
              </>
            )}
          </Field>
        ) : null}
      </fieldset>

      <fieldset className="vx-card vx-stack" data-testid="question-what" disabled={runner.busy}>
        <legend className="vx-card-title">{t("desktop.frame.route.question")}</legend>
        <Field
          label={t("desktop.teacher.questions.instruction")}
          id={`${id}-instruction`}
          hint={
            suggested !== null
              ? t("mobile.teacher.author.suggested", { kind: t(kindKey[suggested]) })
              : t("desktop.teacher.questions.instructionHint")
          }
          live
        >
          {(control) => (
            <input
              {...control}
              data-testid="printed-instruction"
              value={instruction}
              maxLength={200}
              onChange={(event) =>
                edit((value: string) => {
                  setInstruction(value);
                  const hit = suggestType(value);
                  setSuggested(hit);
                  if (hit !== null && hit !== type) {
                    setType(hit);
                    setFields((current) => switchType(current));
                  }
                })(event.target.value)
              }
            />
          )}
        </Field>
        <Field label={t("desktop.teacher.questions.kind")} id={`${id}-kind`}>
          {(control) => (
            <select
              {...control}
              data-testid="question-kind"
              value={type}
              onChange={(event) => chooseType(event.target.value as QuestionType)}
            >
              {questionTypes.map((k) => (
                <option key={k} value={k}>
                  {t(kindKey[k])}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label={t("desktop.teacher.questions.stem")} id={`${id}-stem`}>
          {(control) => (
            <textarea
              {...control}
              data-testid="question-stem"
              value={stem}
              maxLength={QUESTION_TEXT_MAX}
              onChange={(event) => edit(setStem)(event.target.value)}
            />
          )}
        </Field>
        <div className="vx-grid">
          <Field label={t("desktop.teacher.questions.marks")} id={`${id}-marks`}>
            {(control) => (
              <input
                {...control}
                data-testid="question-marks"
                inputMode="numeric"
                value={marks}
                maxLength={4}
                onChange={(event) => edit(setMarks)(event.target.value)}
              />
            )}
          </Field>
          <Field label={t("desktop.teacher.questions.cognitive")} id={`${id}-cognitive`}>
            {(control) => (
              <select
                {...control}
                data-testid="question-cognitive"
                value={cognitive}
                onChange={(event) =>
                  edit(setCognitive)(event.target.value as QuestionContent["cognitiveLevel"])
                }
              >
                {cognitiveLevels.map((c) => (
                  <option key={c} value={c}>
                    {t(`desktop.teacher.questions.cognitive.${c}`)}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <Field label={t("desktop.teacher.questions.difficulty")} id={`${id}-difficulty`}>
            {(control) => (
              <select
                {...control}
                data-testid="question-difficulty"
                value={difficulty}
                onChange={(event) =>
                  edit(setDifficulty)(event.target.value as QuestionContent["difficulty"])
                }
              >
                {difficulties.map((d) => (
                  <option key={d} value={d}>
                    {t(`desktop.teacher.questions.difficulty.${d}`)}
                  </option>
                ))}
              </select>
            )}
          </Field>
        </div>
      </fieldset>

      <fieldset className="vx-card vx-stack" data-testid="question-answer" disabled={runner.busy}>
        <legend className="vx-card-title">{t("desktop.teacher.questions.answerCard")}</legend>
        <AnswerEditor
          type={type}
          fields={fields}
          onChange={(name, value) =>
            edit((v: string | readonly string[]) => setFields((f) => ({ ...f, [name]: v })))(value)
          }
        />
        <Field label={t("desktop.teacher.questions.explanation")} id={`${id}-explanation`}>
          {(control) => (
            <textarea
              {...control}
              data-testid="question-explanation"
              value={explanation}
              maxLength={QUESTION_TEXT_MAX}
              onChange={(event) => edit(setExplanation)(event.target.value)}
            />
          )}
        </Field>
        <div
          className="vx-notice vx-notice--info"
          data-testid="board-lint"
          role="status"
          aria-live="polite"
        >
          <p className="vx-notice-title">{t("desktop.teacher.questions.lintTitle")}</p>
          {notes.length === 0 ? (
            <p>{t("lint.none")}</p>
          ) : (
            <ul>
              {notes.map((n) => (
                <li key={n}>{t(`lint.${n}`)}</li>
              ))}
            </ul>
          )}
        </div>
        {problems.length > 0 ? (
          <div className="vx-notice vx-notice--info" data-testid="draft-problems" role="note">
            {t("mobile.teacher.author.draftProblems", {
              problems: problems.map((p) => t(`mobile.teacher.author.problem.${p}`)).join("; "),
            })}
          </div>
        ) : null}
        <ActionErrorNotice error={runner.error} />
        <FormActions
          submit={t("desktop.teacher.questions.save")}
          testId="save-question"
          ready={canSave}
          busy={runner.busy}
          onCancel={() => navigate({ name: "questions" })}
        />
      </fieldset>
    </form>
  );
}
