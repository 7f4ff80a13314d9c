import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";

type Calls = { teacher: "practicalAssignments" };

/** The practicals of the teacher's classes (`practicals`). */
export function PracticalsScreen({ navigate }: ScreenProps) {
  const { t, formatDateTime } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const list = useScreenRead(
    () => api.teacher.practicalAssignments(member.schoolId),
    [api, member.schoolId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="teacher-practicals">
      <h1>{t("mobile.teacher.practicals.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.practicals.lead")}</p>
      <ScreenReadView state={list.state} reload={list.reload}>
        {(practicals) =>
          practicals.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.practicals.empty")}</p>
          ) : (
            <ul className="vx-list">
              {practicals.map((p) => (
                <li key={p.id} data-testid={`practical-${p.id}`}>
                  <button
                    type="button"
                    className="vx-list-row vx-list-row--action"
                    onClick={() => navigate({ name: "practical", params: { assignmentId: p.id } })}
                  >
                    <span className="vx-list-row__main">
                      <span className="vx-list-row__title">{p.title}</span>
                      <span className="vx-muted">
                        {p.closesAt
                          ? `${t("desktop.teacher.practicals.closes", { when: formatDateTime(p.closesAt) })} · `
                          : ""}
                        {t("desktop.teacher.practicals.recipients", { count: p.recipients })}
                      </span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )
        }
      </ScreenReadView>
    </section>
  );
}
