import { useState } from "react";
import { useMember } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import { useI18n } from "../../core/i18n/I18nProvider";
import { SearchField } from "../../core/ui/SearchField";
import { ok } from "../../core/result";
import type { Assignment } from "../../core/service/catalogue/records";
import { useApi } from "../../core/service/useApi";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { matchesSearch } from "../../core/ui/search";
import { useScreenRead } from "../../core/ui/useScreenRead";

const TONE: Record<Assignment["state"], string> = {
  published: "success",
  draft: "neutral",
  cancelled: "danger",
};

/** The newest class test first: by when it was published, else when it opens. */
function newest(a: Assignment): number {
  return Date.parse(a.publishedAt ?? a.opensAt) || 0;
}

/** Every class test of the school, for its administrators (route `assessments`). */
export function AssessmentsScreen({ navigate }: ScreenProps) {
  const { t, formatDateTime } = useI18n();
  const api = useApi<{ schoolAdmin: "assignments" | "classrooms" }>();
  const member = useMember();
  const [query, setQuery] = useState("");
  const read = useScreenRead(async () => {
    const [assignments, classrooms] = await Promise.all([
      api.schoolAdmin.assignments(member.schoolId),
      api.schoolAdmin.classrooms(member.schoolId),
    ]);
    if (!assignments.ok) return assignments;
    // Class names only label the rows; without them the class id stands in.
    const names = new Map(classrooms.ok ? classrooms.value.map((c) => [c.id, c.name]) : []);
    return ok({ assignments: assignments.value, names });
  }, [api, member.schoolId]);
  const open = (id: string) => navigate({ name: "reports", params: { assignmentId: id } });

  return (
    <section className="vx-page vx-stack" data-testid="admin-assessments">
      <h1>{t("desktop.admin.assessments.title")}</h1>
      <p className="vx-muted">{t("desktop.admin.assessments.lead")}</p>
      <SearchField
        label={t("desktop.admin.assessments.search")}
        testId="assessments-search"
        value={query}
        onChange={setQuery}
      />
      <ScreenReadView state={read.state} reload={read.reload}>
        {({ assignments, names }) => {
          const className = (id: string) => names.get(id) ?? id;
          const shown = [...assignments]
            .sort((a, b) => newest(b) - newest(a))
            .filter((a) => matchesSearch(query, [a.title, className(a.classroomId)]));
          return shown.length === 0 ? (
            <p className="vx-muted">{t("desktop.admin.assessments.empty")}</p>
          ) : (
            <ul className="vx-list">
              {shown.map((a) => (
                <li key={a.id} className="vx-list-row" data-testid={`admin-assessment-${a.id}`}>
                  <button
                    type="button"
                    className="vx-button vx-button--ghost vx-list-row__main"
                    onClick={() => open(a.id)}
                  >
                    <span className="vx-list-row__title">{a.title}</span>
                    <span className="vx-muted">
                      {className(a.classroomId)}
                      {" · "}
                      {t("desktop.window.closes", { at: formatDateTime(a.closesAt) })}
                    </span>
                  </button>
                  <div className="vx-cluster">
                    <span className="vx-chip" data-tone={TONE[a.state]}>
                      {t(`desktop.teacher.state.${a.state}`)}
                    </span>
                    <button
                      type="button"
                      className="vx-button vx-button--secondary"
                      data-testid={`admin-assessment-marks-${a.id}`}
                      onClick={() => open(a.id)}
                    >
                      {t("desktop.admin.assessments.viewMarks")}
                    </button>
                  </div>
                </li>
              ))}
            </ul>
          );
        }}
      </ScreenReadView>
    </section>
  );
}
