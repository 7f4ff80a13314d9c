import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { ToneChip } from "../ui/ToneChip";

type Calls = { teacherRecords: "journalProgress" };

/** Journal progress of one class (`classJournals` with `classroomId`). */
export function ClassJournalsScreen({ route, navigate, parent }: ScreenPropsOf<"classJournals">) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { classroomId } = route.params;
  const progress = useScreenRead(
    () => api.teacherRecords.journalProgress(member.schoolId, classroomId),
    [api, member.schoolId, classroomId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="class-journals">
      <h1>{t("mobile.teacher.journals.title")}</h1>
      <p className="vx-muted">{t("mobile.teacher.journals.fromClass")}</p>
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.practicals.back")}
        </button>
      </div>
      <ScreenReadView state={progress.state} reload={progress.reload}>
        {({ rows }) =>
          rows.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.journals.empty")}</p>
          ) : (
            <ul className="vx-list">
              {rows.map((row) => (
                <li key={row.membershipId} data-testid={`class-journal-${row.membershipId}`}>
                  <button
                    type="button"
                    className="vx-list-row vx-list-row--action"
                    onClick={() =>
                      navigate({
                        name: "studentJournal",
                        params: { classroomId, membershipId: row.membershipId },
                      })
                    }
                  >
                    <span className="vx-list-row__main">
                      <span className="vx-list-row__title">{row.displayName}</span>
                      <span className="vx-muted">
                        {t("mobile.teacher.journals.row", {
                          total: row.total,
                          pending: row.pending,
                        })}
                      </span>
                    </span>
                    {row.signed ? (
                      <ToneChip tone="success">{t("mobile.journals.signed")}</ToneChip>
                    ) : row.met ? (
                      <ToneChip tone="neutral">{t("desktop.teacher.journals.met")}</ToneChip>
                    ) : (
                      <ToneChip tone="warning">{t("desktop.teacher.journals.needed")}</ToneChip>
                    )}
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
