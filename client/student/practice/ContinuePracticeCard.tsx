import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { useMember } from "../../core/frame/member";
import { ok } from "../../core/result";
import { useApi } from "../../core/service/useApi";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { isExamMode } from "../attempt/clock";
import { answeredOf } from "./history";

type Calls = { student: "attemptHistory" };

/**
 * The practice attempt in progress, if there is one, with a way back into it. Shown on the
 * practice screen and the student home; nothing shows while loading or when the read fails.
 */
export function ContinuePracticeCard({ navigate }: { navigate: Navigate }) {
  const { t, formatDateTime } = useI18n();
  const api = useApi<Calls>();
  const { schoolId } = useMember();
  const read = useScreenRead(
    async () => {
      const res = await api.student.attemptHistory(schoolId, {
        purpose: "practice",
        state: "in_progress",
        limit: 1,
      });
      return res.ok ? ok(res.value.attempts[0] ?? null) : res;
    },
    [api, schoolId],
    { remember: "student.practice.continue" },
  );
  if (read.state.kind !== "ready" || read.state.value === null) return null;
  const attempt = read.state.value;
  const { answered, total } = answeredOf(attempt);
  return (
    <section className="vx-card vx-stack-tight" data-testid="continue-practice">
      <h2>{t("practice.continue.title")}</h2>
      <p>
        {t("practice.continue.body", {
          answered,
          total,
          date: attempt.startedAt ? formatDateTime(attempt.startedAt) : "",
        })}
      </p>
      <div>
        <button
          type="button"
          className="vx-button vx-button--primary"
          onClick={() =>
            // A timed full paper goes back to exam mode: its own mode and deadline decide.
            navigate({
              name: "exam",
              params: { attemptId: attempt.id, examMode: isExamMode(attempt) },
            })
          }
        >
          {t("practice.continue.action")}
        </button>
      </div>
    </section>
  );
}
