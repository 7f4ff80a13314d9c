import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ClassMarksReport } from "../../core/service/catalogue/records";
import type { GradingRow } from "../../core/service/catalogue/teacher";
import { ExportBar } from "../../core/ui/ExportBar";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { classMarksFile } from "../../core/reports/classMarksCsv";
import { oneDecimalText } from "../../core/reports/reportFigures";
import { ToneChip } from "../ui/ToneChip";
import { STATUS_TONE } from "./QueueView";

type Calls = { teacherResults: "classMarks" };

const STATUSES = new Set(["graded", "pending", "in_progress", "not_started", "offline"]);

/** Class marks of one class test (`classMarks` with `assignmentId`), with the CSV download. */
export function ClassMarksScreen({ route, navigate, parent }: ScreenPropsOf<"classMarks">) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { assignmentId } = route.params;
  const report = useScreenRead(
    () => api.teacherResults.classMarks(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="class-marks">
      <BrandHeader form="header" />
      <h1>{t("desktop.frame.route.classMarks")}</h1>
      <p className="vx-muted">{t("desktop.teacher.report.lead")}</p>
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.ledger.back")}
        </button>
      </div>
      <ScreenReadView state={report.state} reload={report.reload}>
        {(value) => <ReportBody report={value} />}
      </ScreenReadView>
    </section>
  );
}

function ReportBody({ report }: { report: ClassMarksReport }) {
  const { t, formatDateTime, locale } = useI18n();
  const { files } = useAppDeps();
  const s = report.summary;

  if (report.rows.length === 0)
    return <p className="vx-muted">{t("mobile.teacher.report.empty")}</p>;
  return (
    <div className="vx-stack">
      <p className="vx-muted">
        {t("mobile.teacher.report.asOf", { when: formatDateTime(report.asOf) })}
      </p>
      {report.releasedAt === null ? (
        <p className="vx-notice vx-notice--warning">{t("mobile.teacher.report.notReleased")}</p>
      ) : null}
      <dl className="vx-tiles" data-testid="report-stats">
        <div className="vx-tile">
          <dt>{t("desktop.teacher.report.average")}</dt>
          <dd>{oneDecimalText(s.mean, locale)}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("desktop.teacher.report.highest")}</dt>
          <dd>{oneDecimalText(s.highest, locale)}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("desktop.teacher.report.toMark")}</dt>
          <dd>{s.pending}</dd>
        </div>
      </dl>
      {s.lowSample ? <p className="vx-muted">{t("mobile.teacher.report.lowSample")}</p> : null}
      <ExportBar
        label={t("desktop.teacher.report.download")}
        testId="report-export"
        save={() => files.saveText(classMarksFile(report))}
        savedText={(name) => t("desktop.teacher.report.savedAs", { name })}
      />
      <ul
        className="vx-list"
        aria-label={t("desktop.teacher.grading.students")}
        data-testid="report-rows"
      >
        {report.rows.map((r) => {
          const status = STATUSES.has(r.status) ? (r.status as GradingRow["status"]) : null;
          return (
            <li
              key={r.membershipId}
              className="vx-list-row"
              data-testid={`report-${r.membershipId}`}
            >
              <span className="vx-list-row__title">{r.displayName}</span>
              <span className="vx-cluster">
                {status ? (
                  <ToneChip tone={STATUS_TONE[status]}>
                    {t(`mobile.teacher.grading.status.${status}`)}
                  </ToneChip>
                ) : (
                  <span className="vx-chip">{r.status}</span>
                )}
                {r.awarded !== null && r.assessedMax !== null ? (
                  <span className="vx-muted">
                    {t("mobile.common.marks", { awarded: r.awarded, max: r.assessedMax })}
                  </span>
                ) : null}
              </span>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
