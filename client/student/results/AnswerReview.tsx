import { useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PracticeResult } from "../../core/service/catalogue/records";
import type { QuestionReportCategory } from "../../core/service/catalogue/student";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { Field } from "../../core/ui/Field";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { selfCheckView } from "../../shared/model/review";
import { BookmarkButton } from "../practice/bookmarks/BookmarkButton";
import type { ApiSlice } from "../../core/service";
import { codePointLength, cutToCodePoints } from "../../core/codePoints";
import { marksAllowed, selfCheckOffer } from "./selfCheck";
import { TextBlock, textLang } from "./TextBlock";

/** What a question's review sends: the student's report of the question. */
export interface ReviewDeps {
  api: ApiSlice<{ student: "reportQuestion" }>;
  schoolId: string;
}

const REPORT_MAX = 2000;
const REPORT_COUNT_FROM = 1600;
const CATEGORIES: readonly QuestionReportCategory[] = [
  "wrong_key",
  "unclear",
  "typo",
  "out_of_scope",
  "other",
];

function ReportForm({
  deps,
  versionId,
  index,
}: {
  deps: ReviewDeps;
  versionId: string;
  index: number;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [category, setCategory] = useState<QuestionReportCategory>("unclear");
  const [text, setText] = useState("");
  const [sent, setSent] = useState(false);
  if (sent) {
    return (
      <p
        className="vx-notice vx-notice--success"
        role="status"
        data-testid={`report-sent-${index}`}
      >
        {t("practice.report.sent")}
      </p>
    );
  }
  const send = async () => {
    const explanation = text.trim();
    if (explanation === "") return;
    const res = await runner.run(() =>
      deps.api.student.reportQuestion(deps.schoolId, { versionId, category, explanation }),
    );
    if (res?.ok) setSent(true);
  };
  const used = codePointLength(text);
  return (
    <details className="vx-report" data-testid={`report-${index}`}>
      <summary>{t("practice.report.open", { n: index + 1 })}</summary>
      <div className="vx-stack-tight">
        <Field label={t("practice.report.category")}>
          {(control) => (
            <select
              {...control}
              data-testid={`report-category-${index}`}
              value={category}
              disabled={runner.busy}
              onChange={(e) => setCategory(e.target.value as QuestionReportCategory)}
            >
              {CATEGORIES.map((c) => (
                <option key={c} value={c}>
                  {t(`practice.report.category.${c}`)}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field
          label={t("practice.report.explanation")}
          count={{ used, max: REPORT_MAX, from: REPORT_COUNT_FROM }}
        >
          {(control) => (
            <textarea
              {...control}
              rows={4}
              data-testid={`report-explanation-${index}`}
              value={text}
              readOnly={runner.busy}
              // Counted in characters as a person sees them, so a cut never halves one.
              onChange={(e) => setText(cutToCodePoints(e.target.value, REPORT_MAX))}
            />
          )}
        </Field>
        <ActionErrorNotice error={runner.error} />
        <div>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`report-send-${index}`}
            disabled={text.trim() === "" || runner.busy}
            aria-busy={runner.busy || undefined}
            onClick={() => void send()}
          >
            {t("practice.report.submit")}
          </button>
        </div>
      </div>
    </details>
  );
}

export interface AnswerReviewProps {
  deps: ReviewDeps;
  result: PracticeResult;
  index: number;
  /** Self-checks wait until the result is read again after a failed one. */
  selfCheckBlocked: boolean;
  selfCheckBusy: boolean;
  onSelfCheck(index: number, marks: number): void;
}

/** One question of a practice result: the answer, the key, the explanation and what to do next. */
export function AnswerReview({
  deps,
  result,
  index,
  selfCheckBlocked,
  selfCheckBusy,
  onSelfCheck,
}: AnswerReviewProps) {
  const { t } = useI18n();
  const item = result.attempt.items[index]!;
  const question = result.questions[index];
  const feedback = result.feedback[index];
  if (!question || !feedback) return null;
  const label = (v: boolean) => t(v ? "practice.true" : "practice.false");
  const view = selfCheckView(question.body, result.attempt.answers[index] ?? null, feedback, label);
  const code = item.responseType === "programming";
  const offer = selfCheckOffer(result, index, selfCheckBlocked);
  const stateKey = {
    correct: "practice.result.correct",
    wrong: "practice.result.wrong",
    unanswered: "practice.result.unanswered",
    selfCheck: "practice.result.selfCheck",
  } as const;
  return (
    <li className="vx-card vx-stack-tight" data-testid="answer-review" data-state={view.state}>
      <div className="vx-row vx-review-head">
        <h3 className="vx-review-number">
          {t("desktop.exam.question", { index: index + 1, total: result.questions.length })}
        </h3>
        <BookmarkButton
          questionId={item.questionId}
          number={index + 1}
          stem={question.stem}
          testId={`review-bookmark-${index}`}
        />
      </div>
      <p className="vx-player-stem" lang={textLang(question.stem)}>
        {question.stem}
      </p>
      <p className="vx-review-mark" data-testid={`review-mark-${index}`}>
        {feedback.teacherMarks !== null
          ? t("admin.grading.attempt.teacher")
          : t(stateKey[view.state])}
        {view.partMarks !== null ? (
          <span className="vx-chip">
            {t("practice.scorecard.row", { awarded: view.partMarks, max: item.marks })}
          </span>
        ) : null}
      </p>
      <div className="vx-stack-tight">
        <p className="vx-field-label">{t("practice.result.yours")}</p>
        {view.mine === null ? (
          <p className="vx-muted">{t("practice.result.unanswered")}</p>
        ) : (
          <TextBlock text={view.mine} code={code} testId={`review-mine-${index}`} />
        )}
      </div>
      {view.key !== null ? (
        <div className="vx-stack-tight">
          <p className="vx-field-label">
            {t(view.keyKind === "model" ? "practice.result.modelLabel" : "practice.result.key")}
          </p>
          <TextBlock text={view.key} code={code} testId={`review-key-${index}`} />
        </div>
      ) : null}
      {view.explanation !== null ? (
        <details open={view.explanationOpen} className="vx-explanation">
          <summary>{t("practice.result.explanation")}</summary>
          <TextBlock text={view.explanation} />
        </details>
      ) : null}
      {offer.kind === "teacher" ? (
        <div className="vx-stack-tight">
          <p data-testid={`self-check-teacher-${index}`}>
            {t("practice.selfCheck.teacher", { marks: offer.teacher, max: offer.max })}
          </p>
          {offer.own !== null ? (
            <p>
              <span className="vx-field-label">{t("admin.reports.activity.selfAssessed")}</span>{" "}
              {t("practice.selfCheck.own", { marks: offer.own, max: offer.max })}
            </p>
          ) : null}
        </div>
      ) : null}
      {offer.kind === "saved" ? (
        <p data-testid={`self-check-saved-${index}`}>
          <span className="vx-field-label">{t("admin.reports.activity.selfAssessed")}</span>{" "}
          {t("practice.selfCheck.saved", { marks: offer.own, max: offer.max })}
        </p>
      ) : null}
      {offer.kind === "offer" ? (
        <fieldset className="vx-self-check" data-testid={`self-check-${index}`}>
          <legend>{t("practice.selfCheck.legend", { max: offer.max })}</legend>
          <div className="vx-cluster">
            {Array.from(
              { length: Math.min(100, Math.max(0, Math.floor(offer.max))) + 1 },
              (_, marks) => (
                <button
                  key={marks}
                  type="button"
                  className="vx-button vx-button--secondary"
                  data-testid={`self-check-${index}-${marks}`}
                  disabled={selfCheckBusy || !marksAllowed(offer, marks)}
                  onClick={() => onSelfCheck(index, marks)}
                >
                  {t("practice.selfCheck.mark", { marks })}
                </button>
              ),
            )}
          </div>
        </fieldset>
      ) : null}
      <ReportForm deps={deps} versionId={item.versionId} index={index} />
    </li>
  );
}
