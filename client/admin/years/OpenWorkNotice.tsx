import { useI18n } from "../../core/i18n/I18nProvider";
import type { Classroom } from "../../core/service/catalogue/records";
import type { RolloverOpenWork } from "../../core/service/catalogue/workspace";
import { LEVEL_LABEL } from "../classes/years";

/** What the year being left still holds open: the commit waits until it is finished. */
export function OpenWorkNotice({
  work,
  rooms,
  year,
}: {
  work: readonly RolloverOpenWork[];
  rooms: readonly Classroom[];
  year: string;
}) {
  const { t } = useI18n();
  if (work.length === 0) return null;
  const classOf = (id: string) => {
    const room = rooms.find((r) => r.id === id);
    return room ? `${LEVEL_LABEL[room.standard]} · ${room.name}` : id;
  };
  return (
    <div className="vx-notice vx-notice--warning" role="alert" data-testid="rollover-open-work">
      <p>{t("admin.years.openWork", { year })}</p>
      <ul>
        {work.map((item, index) => (
          <li key={index}>
            {item.kind === "open_test"
              ? t("admin.years.openWork.open_test", {
                  class: classOf(item.classroomId),
                  title: item.title,
                })
              : t("admin.years.openWork.unreleased_results", {
                  class: classOf(item.classroomId),
                  title: item.title,
                  count: item.students,
                })}
          </li>
        ))}
      </ul>
    </div>
  );
}
