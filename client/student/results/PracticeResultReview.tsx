import { useMemo, useState } from "react";
import { useMember } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PracticeResult } from "../../core/service/catalogue/records";
import { useApi } from "../../core/service/useApi";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { BookmarkError } from "../practice/bookmarks/BookmarkButton";
import { AnswerReview } from "./AnswerReview";
import { Scorecard } from "./Scorecard";
import { scorecard } from "./scorecard";
import { marksAllowed, selfCheckOffer } from "./selfCheck";

type Calls = {
  attempts: "result" | "selfAssess";
  student: "reportQuestion";
};

/**
 * The review of a finished practice attempt, under its receipt. A self-check answers the whole
 * result, which replaces the one on screen; after a failed self-check the result stays and
 * further checks wait for "Try again", which reads it afresh.
 */
export function PracticeResultReview({ attemptId }: { attemptId: string; navigate: Navigate }) {
  const { t, errorText } = useI18n();
  const api = useApi<Calls>();
  const { schoolId } = useMember();
  const deps = useMemo(() => ({ api, schoolId }), [api, schoolId]);
  const read = useScreenRead(
    () => api.attempts.result(schoolId, attemptId),
    [api, schoolId, attemptId],
  );
  const runner = useActionRunner();
  const [replaced, setReplaced] = useState<{ of: PracticeResult; value: PracticeResult } | null>(
    null,
  );
  const [failed, setFailed] = useState<{ code: string | null } | null>(null);

  const readValue = read.state.kind === "ready" ? read.state.value : null;
  const result = readValue && replaced?.of === readValue ? replaced.value : readValue;

  const reload = () => {
    setFailed(null);
    setReplaced(null);
    read.reload();
  };

  const selfCheck = async (index: number, marks: number) => {
    if (!result || readValue === null || failed) return;
    if (!marksAllowed(selfCheckOffer(result, index, false), marks)) return;
    const res = await runner.run(() =>
      api.attempts.selfAssess(schoolId, attemptId, {
        itemIndex: index,
        awardedMarks: marks,
      }),
    );
    if (res === null) return;
    if (res.ok) return setReplaced({ of: readValue, value: res.value });
    // Someone already checked this answer (another window): show the result as it is now.
    if (res.error.code === "CONFLICT") return reload();
    setFailed({ code: res.error.code });
  };

  return (
    <section
      className="vx-stack"
      data-testid="practice-result"
      aria-labelledby="vx-practice-result"
    >
      <h2 id="vx-practice-result">{t("practice.result.title")}</h2>
      <ScreenReadView state={read.state} reload={reload}>
        {() =>
          result === null ? null : (
            <div className="vx-stack">
              <p data-testid="practice-objective">
                {t("practice.result.objective", {
                  marks: result.objectiveMarks,
                  max: result.objectiveMaxMarks,
                })}
              </p>
              {result.attempt.items.length > 1 ? (
                <Scorecard
                  card={scorecard(result.attempt.items, result.attempt.answers, result.feedback)}
                />
              ) : null}
              <BookmarkError />
              {failed ? (
                <div className="vx-notice vx-notice--danger vx-cluster" role="alert">
                  <span>{errorText(failed.code)}</span>
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid="self-check-retry"
                    onClick={reload}
                  >
                    {t("desktop.common.retry")}
                  </button>
                </div>
              ) : null}
              <ol className="vx-stack vx-plain-list">
                {result.attempt.items.map((item, index) => (
                  <AnswerReview
                    key={`${index}-${item.questionId}`}
                    deps={deps}
                    result={result}
                    index={index}
                    selfCheckBlocked={failed !== null}
                    selfCheckBusy={runner.busy}
                    onSelfCheck={(i, marks) => void selfCheck(i, marks)}
                  />
                ))}
              </ol>
            </div>
          )
        }
      </ScreenReadView>
    </section>
  );
}
