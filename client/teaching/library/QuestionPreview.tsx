import { useI18n } from "../../core/i18n/I18nProvider";
import type { QuestionContent } from "../../core/service";
import { chapterLabel } from "../../shared/chapterLabels";

/** A version's content with its key, every text shown as text (never as markup). */
export function QuestionPreview({ content }: { content: QuestionContent }) {
  const { t } = useI18n();
  const body = content.body;
  const correctIds = (() => {
    if (body.type === "single_choice") return new Set([body.correctOptionId ?? ""]);
    if (body.type === "multi_select") return new Set(body.correctOptionIds ?? []);
    return new Set<string>();
  })();
  return (
    <div className="vx-stack" data-testid="question-preview">
      <p className="vx-muted">
        {t("desktop.teacher.questions.chapterMarks", {
          chapter: chapterLabel(content.chapterKey),
          marks: content.marks,
        })}
      </p>
      {body.type === "single_choice" || body.type === "multi_select" ? (
        <ol className="vx-key-list" type="a">
          {body.options.map((o) => (
            <li key={o.id} data-correct={correctIds.has(o.id)}>
              <span className="vx-authored">{o.text}</span>
              {correctIds.has(o.id) ? ` (${t("desktop.teacher.questions.correctMark")})` : null}
            </li>
          ))}
        </ol>
      ) : null}
      {body.type === "true_false" && body.value !== undefined ? (
        <p>
          {t("desktop.teacher.questions.correct")}:{" "}
          {t(body.value ? "desktop.teacher.questions.true" : "desktop.teacher.questions.false")}
        </p>
      ) : null}
      {body.type === "fill_blank" ? (
        <div>
          <p className="vx-field-label">{t("desktop.teacher.questions.acceptedLabel")}</p>
          <ul className="vx-key-list">
            {(body.acceptedAnswers ?? []).map((a, i) => (
              <li key={i} className="vx-authored">
                {a}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {body.type === "matching_set" ? (
        <ul className="vx-key-list">
          {(body.pairs ?? []).map((p) => (
            <li key={p.id} className="vx-authored">
              {body.left.find((l) => l.id === p.leftId)?.text ?? p.leftId} →{" "}
              {body.right.find((r) => r.id === p.rightId)?.text ?? p.rightId}
            </li>
          ))}
        </ul>
      ) : null}
      {body.type === "programming" && body.starterCode !== "" ? (
        <div>
          <p className="vx-field-label">
            {t("desktop.teacher.questions.starterCode")} · {body.language.toUpperCase()}
          </p>
          <pre className="vx-code-block">
            <code>{body.starterCode}</code>
          </pre>
        </div>
      ) : null}
      {body.type === "short_answer" || body.type === "programming" ? (
        <>
          <div>
            <p className="vx-field-label">{t("desktop.teacher.questions.modelAnswer")}</p>
            <pre className="vx-code-block" data-testid="model-answer-text">
              <code>{body.modelAnswer ?? ""}</code>
            </pre>
          </div>
          <div>
            <p className="vx-field-label">{t("desktop.teacher.questions.criteriaLabel")}</p>
            <ol className="vx-key-list">
              {(body.criteria ?? []).map((c) => (
                <li key={c.id} className="vx-authored">
                  {t("desktop.teacher.questions.criterion", {
                    description: c.description,
                    marks: c.marks,
                  })}
                </li>
              ))}
            </ol>
          </div>
        </>
      ) : null}
      {content.explanation.trim() !== "" ? (
        <div>
          <p className="vx-field-label">{t("desktop.teacher.questions.explanationLabel")}</p>
          <p className="vx-authored">{content.explanation}</p>
        </div>
      ) : null}
    </div>
  );
}
