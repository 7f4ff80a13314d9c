import { useI18n } from "../../core/i18n/I18nProvider";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import { useApi } from "../../core/service/useApi";
import { bestReleased } from "../results/summary";
import { practiceWeek } from "./week";

type Calls = { student: "myAttempts" | "results" };

const DAYS = [
  "student.home.week.d0",
  "student.home.week.d1",
  "student.home.week.d2",
  "student.home.week.d3",
  "student.home.week.d4",
  "student.home.week.d5",
  "student.home.week.d6",
] as const;

/**
 * This week's practice days for the student home, and the best released result once the results
 * arrive; the two reads go separately and the card waits only for the attempts.
 */
export function WeeklyCard() {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const { now } = useAppDeps();
  const { schoolId } = useMember();
  const attempts = useScreenRead(() => api.student.myAttempts(schoolId), [api, schoolId], {
    remember: "student.week.attempts",
  });
  const results = useScreenRead(() => api.student.results(schoolId), [api, schoolId], {
    remember: "student.week.results",
  });
  const best = results.state.kind === "ready" ? bestReleased(results.state.value.results) : null;
  return (
    <section className="vx-card vx-stack-tight" data-testid="home-week" aria-labelledby="vx-week">
      <h2 id="vx-week">{t("student.home.week.title")}</h2>
      <ScreenReadView state={attempts.state} reload={attempts.reload}>
        {(list) => {
          const week = practiceWeek(list, now());
          return (
            <>
              <p data-testid="home-week-count">
                {week.met
                  ? t("student.home.week.met", { done: week.done })
                  : t("student.home.week.progress", { done: week.done, goal: week.goal })}
              </p>
              <ul className="vx-week vx-plain-list" aria-label={t("student.home.week.days")}>
                {week.days.map((on, i) => (
                  <li
                    key={DAYS[i]}
                    className="vx-week__day"
                    data-testid={`week-day-${i}`}
                    data-practised={on}
                  >
                    <span aria-hidden="true" className="vx-week__mark">
                      {on ? "✓" : ""}
                    </span>
                    <span aria-hidden="true" className="vx-week__label">
                      {t(DAYS[i]!)}
                    </span>
                    <span className="vx-visually-hidden">
                      {t(on ? "student.home.week.dayOn" : "student.home.week.dayOff", {
                        day: t(DAYS[i]!),
                      })}
                    </span>
                  </li>
                ))}
              </ul>
            </>
          );
        }}
      </ScreenReadView>
      {best ? (
        <p data-testid="home-best">
          {t("student.home.week.best", { title: best.title, percent: best.percent })}
        </p>
      ) : null}
    </section>
  );
}
