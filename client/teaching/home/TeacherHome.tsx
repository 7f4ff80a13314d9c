import { useApi } from "../../core/service/useApi";
import { canAuthor, useMember } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import { routeNamed } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Assignment } from "../../core/service/catalogue/records";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { newestFirst, PublishedActions } from "../assignments/ClassTestsScreen";
import { ToneChip, type Tone } from "../ui/ToneChip";
import { HOME_SHORTCUTS } from "./shortcuts";

type Calls = { teacher: "assignments" | "classrooms" };

const TONE: Record<Assignment["state"], Tone> = {
  draft: "neutral",
  published: "success",
  cancelled: "danger",
};

/** The teacher's home route: classes, live tests and the way into each teaching task. */
export function TeacherHome({ navigate }: ScreenProps) {
  const { t, formatDateTime } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const authoring = canAuthor(member);
  const classes = useScreenRead(
    () => api.teacher.classrooms(member.schoolId),
    [api, member.schoolId],
  );
  const tests = useScreenRead(
    () => api.teacher.assignments(member.schoolId),
    [api, member.schoolId],
  );
  const mine =
    classes.state.kind === "ready"
      ? classes.state.value.filter((c) => c.teacherMembershipIds.includes(member.membershipId))
      : null;
  const live =
    tests.state.kind === "ready"
      ? tests.state.value.filter((a) => a.state === "published").length
      : null;
  const className = (id: string) =>
    classes.state.kind === "ready"
      ? (classes.state.value.find((c) => c.id === id)?.name ?? id)
      : id;

  return (
    <section className="vx-page vx-stack" data-testid="teacher-home">
      <h1>{t("desktop.teacher.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.lead")}</p>
      <div className="vx-cluster" data-testid="home-actions">
        {HOME_SHORTCUTS.filter((s) => authoring || !s.authoring).map((s) => (
          <button
            key={s.testId}
            type="button"
            className={
              s.authoring ? "vx-button vx-button--primary" : "vx-button vx-button--secondary"
            }
            data-testid={s.testId}
            onClick={() => navigate(routeNamed(s.route))}
          >
            {t(s.labelKey)}
          </button>
        ))}
      </div>
      <dl className="vx-tiles" data-testid="teacher-stats">
        <div className="vx-tile">
          <dt>{t("desktop.teacher.home.classes")}</dt>
          <dd>{mine === null ? "–" : mine.length}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("desktop.teacher.home.live")}</dt>
          <dd>{live === null ? "–" : live}</dd>
        </div>
      </dl>

      <section className="vx-stack-tight" aria-labelledby="teacher-home-classes">
        <h2 id="teacher-home-classes">{t("desktop.teacher.home.classes")}</h2>
        <ScreenReadView state={classes.state} reload={classes.reload}>
          {() =>
            mine && mine.length > 0 ? (
              <ul className="vx-list">
                {mine.map((c) => (
                  <li key={c.id} className="vx-list-row" data-testid={`class-${c.id}`}>
                    <span className="vx-list-row__title">{c.name}</span>
                    <span className="vx-muted">
                      {t("desktop.teacher.standard", { standard: c.standard })}
                    </span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="vx-muted">{t("desktop.teacher.home.noClasses")}</p>
            )
          }
        </ScreenReadView>
      </section>

      <section className="vx-stack-tight" aria-labelledby="teacher-home-tests">
        <h2 id="teacher-home-tests">{t("mobile.teacher.tests.title")}</h2>
        <ScreenReadView state={tests.state} reload={tests.reload}>
          {(list) =>
            list.length === 0 ? (
              <p className="vx-muted">{t("desktop.teacher.home.noTests")}</p>
            ) : (
              <ul className="vx-list">
                {newestFirst(list).map((a) => (
                  <li key={a.id} className="vx-list-row" data-testid={`assignment-${a.id}`}>
                    <div className="vx-list-row__main">
                      <span className="vx-list-row__title">{a.title}</span>
                      <span className="vx-muted">
                        {className(a.classroomId)}
                        {" · "}
                        {t("desktop.window.closes", { at: formatDateTime(a.closesAt) })}
                        {" · "}
                        {t("desktop.minutes", { minutes: a.durationMinutes })}
                      </span>
                    </div>
                    <div className="vx-cluster">
                      <ToneChip tone={TONE[a.state]}>
                        {t(`desktop.teacher.state.${a.state}`)}
                      </ToneChip>
                      {a.state === "published" ? (
                        <PublishedActions
                          assignment={a}
                          navigate={navigate}
                          gradingLabel="mobile.teacher.grading.title"
                        />
                      ) : null}
                    </div>
                  </li>
                ))}
              </ul>
            )
          }
        </ScreenReadView>
      </section>
    </section>
  );
}
