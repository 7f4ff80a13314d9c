import { useMember } from "../../core/frame/member";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import { useApi } from "../../core/service/useApi";
import { StartError } from "../practice/StartError";
import { openAttempt, startPractice } from "../practice/startPractice";
import { progressView, type RevisitChapter } from "./progressView";

/** The chapter to revisit, with a button that starts a drill of it. */
export function RevisitCardView({
  revisit,
  navigate,
}: {
  revisit: RevisitChapter | null;
  navigate: Navigate;
}) {
  const { t } = useI18n();
  const api = useApi<{ student: "startPractice" }>();
  const { schoolId } = useMember();
  const runner = useActionRunner();
  const start = async (chapterKey: string) => {
    const res = await runner.run(() =>
      startPractice({ api, schoolId }, { mode: "chapter", chapterKeys: [chapterKey] }),
    );
    if (res?.ok) openAttempt(navigate, res.value);
  };
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="revisit-next"
      aria-labelledby="vx-revisit"
    >
      <h2 id="vx-revisit">{t("student.home.weak")}</h2>
      {revisit === null ? (
        <p className="vx-muted">{t("student.home.weakNone")}</p>
      ) : (
        <>
          <p>
            {t("student.home.weakBody", {
              chapter: chapterLabel(revisit.chapterKey),
              percent: Math.round(revisit.percent),
              questions: revisit.gradedQuestions,
            })}
          </p>
          <StartError error={runner.error} />
          <div>
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="revisit-start"
              disabled={runner.busy}
              aria-busy={runner.busy || undefined}
              onClick={() => void start(revisit.chapterKey)}
            >
              {t("desktop.progress.practise", { chapter: chapterLabel(revisit.chapterKey) })}
            </button>
          </div>
        </>
      )}
    </section>
  );
}

/** The revisit card as the student home shows it: it reads the practice summary itself. */
export function RevisitCard({ navigate }: { navigate: Navigate }) {
  const api = useApi<{ progress: "summary" }>();
  const { schoolId } = useMember();
  const read = useScreenRead(() => api.progress.summary(schoolId), [api, schoolId], {
    remember: "student.progress.summary",
  });
  if (read.state.kind !== "ready") return null;
  return (
    <RevisitCardView revisit={progressView(read.state.value).revisitNext} navigate={navigate} />
  );
}
