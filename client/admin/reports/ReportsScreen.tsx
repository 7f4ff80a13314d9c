import { useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { Assignment, ClassMarksReport } from "../../core/service/catalogue/records";
import { ExportBar } from "../../core/ui/ExportBar";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { classMarksFile } from "../../core/reports/classMarksCsv";
import { adminFigureText, NO_FIGURE } from "../../core/reports/reportFigures";
import "./reports.css";

const STATUS_TONE: Readonly<Record<string, string>> = {
  not_started: "neutral",
  in_progress: "neutral",
  pending: "warning",
  graded: "success",
  offline: "neutral",
};

function StatusChip({ status }: { status: string }) {
  const { t } = useI18n();
  const known = Object.prototype.hasOwnProperty.call(STATUS_TONE, status)
    ? (status as "not_started" | "in_progress" | "pending" | "graded" | "offline")
    : null;
  return (
    <span className="vx-chip" data-tone={known ? STATUS_TONE[known] : "neutral"}>
      {known ? t(`desktop.admin.reports.status.${known}`) : status}
    </span>
  );
}

function Summary({ report }: { report: ClassMarksReport }) {
  const { t, locale } = useI18n();
  const s = report.summary;
  const figure = (value: number | null) => adminFigureText(value, locale);
  const range =
    s.lowest === null || s.highest === null
      ? NO_FIGURE
      : `${figure(s.lowest)}–${figure(s.highest)}`;
  const tiles = [
    { id: "mean", label: t("desktop.admin.reports.mean"), value: figure(s.mean) },
    { id: "median", label: t("desktop.admin.reports.median"), value: figure(s.median) },
    { id: "range", label: t("desktop.admin.reports.range"), value: range },
    { id: "pending", label: t("desktop.admin.reports.pending"), value: figure(s.pending) },
  ];
  return (
    <dl className="vx-tiles" data-testid="report-summary">
      {tiles.map((tile) => (
        <div key={tile.id} className="vx-tile" data-testid={`report-${tile.id}`}>
          <dt>{tile.label}</dt>
          <dd>{tile.value}</dd>
        </div>
      ))}
    </dl>
  );
}

function Report({ report }: { report: ClassMarksReport }) {
  const { t, locale } = useI18n();
  const { files } = useAppDeps();

  return (
    <div className="vx-stack">
      <Summary report={report} />
      <ExportBar
        label={t("desktop.admin.reports.download")}
        testId="report-export"
        save={() => files.saveText(classMarksFile(report))}
        savedText={(name) => t("desktop.admin.reports.savedAs", { name })}
      />
      {report.summary.lowSample ? (
        <p className="vx-notice vx-notice--warning">{t("desktop.admin.reports.lowSample")}</p>
      ) : null}
      <h2>{t("desktop.admin.reports.students")}</h2>
      <ul
        className="vx-list"
        aria-label={t("desktop.admin.reports.students")}
        data-testid="report-rows"
      >
        {report.rows.map((row) => (
          <li
            key={row.membershipId}
            className="vx-list-row"
            data-testid={`report-row-${row.membershipId}`}
          >
            <span className="vx-list-row__title">{row.displayName}</span>
            <span className="vx-cluster">
              <span className="vx-muted">
                {t("desktop.admin.reports.marks", {
                  awarded: adminFigureText(row.awarded, locale),
                  max: adminFigureText(row.assessedMax, locale),
                })}
              </span>
              <StatusChip status={row.status} />
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function ChosenReport({ assignmentId }: { assignmentId: string }) {
  const api = useApi<{ schoolAdmin: "classMarks" }>();
  const member = useMember();
  const read = useScreenRead(
    () => api.schoolAdmin.classMarks(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  return (
    <ScreenReadView state={read.state} reload={read.reload}>
      {(report) => <Report report={report} />}
    </ScreenReadView>
  );
}

function Picker({ assignments, preset }: { assignments: Assignment[]; preset: string | null }) {
  const { t } = useI18n();
  // Only tests that reached students have marks; a draft or cancelled one named by the route is
  // not offered, so nothing is chosen.
  const published = assignments.filter((a) => a.state === "published");
  const [chosen, setChosen] = useState<string | null>(
    published.some((a) => a.id === preset) ? preset : null,
  );
  return (
    <div className="vx-stack">
      <Field label={t("desktop.admin.reports.pick")} className="vx-report-pick">
        {(control) => (
          <select
            {...control}
            data-testid="report-pick"
            value={chosen ?? ""}
            onChange={(e) => setChosen(e.target.value === "" ? null : e.target.value)}
          >
            <option value="">{t("desktop.admin.reports.choose")}</option>
            {published.map((a) => (
              <option key={a.id} value={a.id}>
                {a.title}
              </option>
            ))}
          </select>
        )}
      </Field>
      {chosen === null ? (
        <p className="vx-muted">{t("desktop.admin.reports.none")}</p>
      ) : (
        <ChosenReport assignmentId={chosen} />
      )}
    </div>
  );
}

/** The school's assessment reports (route `reports`, optionally with `assignmentId`). */
export function ReportsScreen({ route }: ScreenPropsOf<"reports">) {
  const { t } = useI18n();
  const api = useApi<{ schoolAdmin: "assignments" }>();
  const member = useMember();
  const preset = route.params?.assignmentId ?? null;
  const read = useScreenRead(
    () => api.schoolAdmin.assignments(member.schoolId),
    [api, member.schoolId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="admin-reports">
      <BrandHeader form="header" />
      <h1>{t("desktop.admin.reports.title")}</h1>
      <p className="vx-muted">{t("desktop.admin.reports.lead")}</p>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(assignments) => <Picker key={preset ?? ""} assignments={assignments} preset={preset} />}
      </ScreenReadView>
    </section>
  );
}
