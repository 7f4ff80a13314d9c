import { useI18n } from "../../core/i18n/I18nProvider";
import type { ReleasedResult as Released } from "../../core/service/catalogue/student";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { feedbackCards, reviewEntry } from "../../shared/model/review";
import { useMember } from "../../core/frame/member";
import { useApi } from "../../core/service/useApi";
import { TextBlock, textLang } from "./TextBlock";

function ReleasedItems({ result }: { result: Released }) {
  const { t, formatDateTime } = useI18n();
  const list = result.items;
  const cards = feedbackCards(list);
  const { correction } = result;
  const label = (v: boolean) => t(v ? "practice.true" : "practice.false");
  return (
    <div className="vx-stack" data-testid="result-review">
      {correction ? (
        <p className="vx-notice vx-notice--info" data-testid="result-correction">
          {t("result.review.corrected", {
            at: formatDateTime(correction.correctedAt),
            reason: correction.reason,
          })}
        </p>
      ) : null}
      {list.length === 0 ? <p className="vx-muted">{t("result.review.noMarks")}</p> : null}
      <ol className="vx-stack vx-plain-list">
        {cards.map((card, i) => {
          const item = list[i]!;
          const review = !card.withheld && item.review ? reviewEntry(item.review, label) : null;
          const code = item.review?.question.body.type === "programming";
          return (
            <li
              key={card.number}
              className="vx-card vx-stack-tight"
              data-testid={`review-${card.number}`}
              data-tone={card.tone}
            >
              <h3 className="vx-review-number">
                {t("desktop.exam.question", { index: card.number, total: card.total })}
              </h3>
              <p className="vx-review-mark">
                {card.counted
                  ? t("classTest.result.item", { awarded: card.awarded, max: card.max })
                  : t("exam.choice.notCounted")}
              </p>
              {card.counted && card.withheld ? (
                <p className="vx-muted">{t("result.review.withheld")}</p>
              ) : null}
              {card.counted && card.feedbackLines.length > 0 ? (
                <div className="vx-stack-tight">
                  <p className="vx-field-label">{t("result.review.feedback")}</p>
                  <div data-testid={`review-${card.number}-feedback`}>
                    {card.feedbackLines.map((line, n) => (
                      <p key={n} className="vx-text-block">
                        {line}
                      </p>
                    ))}
                  </div>
                </div>
              ) : null}
              {card.criteria.length > 0 ? (
                <table className="vx-table">
                  <caption>{t("result.review.rubric")}</caption>
                  <tbody>
                    {card.criteria.map((c) => (
                      <tr key={c.id} data-testid={`criterion-${c.id}`}>
                        <th scope="row">
                          {c.description ??
                            t("result.review.criterionNumbered", { number: c.number })}
                        </th>
                        <td>
                          {typeof c.awarded === "number"
                            ? t("result.review.criterionMarks", { awarded: c.awarded, max: c.max })
                            : t("result.review.notMarked")}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              ) : null}
              {review ? (
                <div className="vx-stack-tight" data-testid="released-review">
                  <p className="vx-field-label">{t("result.review.question")}</p>
                  <p className="vx-player-stem" lang={textLang(review.stem)}>
                    {review.stem}
                  </p>
                  <p className="vx-field-label">{t("practice.result.yours")}</p>
                  {review.mine === null ? (
                    <p className="vx-muted">{t("practice.result.unanswered")}</p>
                  ) : (
                    <TextBlock text={review.mine} code={code} />
                  )}
                  {review.key !== null ? (
                    <div className="vx-stack-tight" data-testid="released-key">
                      <p className="vx-field-label">
                        {t(
                          review.keyKind === "model"
                            ? "practice.result.modelLabel"
                            : "practice.result.key",
                        )}
                      </p>
                      <TextBlock text={review.key} code={code} />
                    </div>
                  ) : null}
                  {review.explanation !== null ? (
                    <details className="vx-explanation">
                      <summary>{t("practice.result.explanation")}</summary>
                      <TextBlock text={review.explanation} />
                    </details>
                  ) : null}
                </div>
              ) : null}
            </li>
          );
        })}
      </ol>
    </div>
  );
}

/** A released class-test result, read when it is opened. */
export function ReleasedResult({ assignmentId }: { assignmentId: string }) {
  const api = useApi<{ student: "result" }>();
  const { schoolId } = useMember();
  const read = useScreenRead(
    () => api.student.result(schoolId, assignmentId),
    [api, schoolId, assignmentId],
  );
  return (
    <ScreenReadView state={read.state} reload={read.reload}>
      {(result) => <ReleasedItems result={result} />}
    </ScreenReadView>
  );
}
