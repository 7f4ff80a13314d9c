import { useId, useMemo, useState } from "react";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { Classroom } from "../../core/service/catalogue/records";
import type { ClassHeatmap } from "../../core/service/catalogue/teacherResults";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import { roundHalfExpand } from "../../core/reports/reportFigures";
import { heatTable } from "./heatTable";
import { HeatTableView } from "./HeatTableView";
import { ReteachCard } from "./ReteachCard";
import "./reports.css";

type Calls = { teacher: "classrooms"; teacherResults: "classHeatmap" };

const same = (key: string) => key;

function ItemAlerts({ heatmap }: { heatmap: ClassHeatmap }) {
  const { t } = useI18n();
  const headingId = useId();
  const alerts = heatmap.tests.flatMap((test) => test.itemAlerts.map((alert) => ({ test, alert })));
  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="item-alerts">
      <h2 id={headingId}>{t("admin.reports.heatmap.alerts")}</h2>
      {alerts.length === 0 ? (
        <p className="vx-muted">{t("admin.reports.heatmap.noAlerts")}</p>
      ) : (
        <ul className="vx-stack-tight">
          {alerts.map(({ test, alert }) => (
            <li key={`${test.assignmentId}/${alert.itemIndex}`}>
              {t("admin.reports.heatmap.alert", {
                test: test.title,
                item: alert.itemIndex + 1,
                chapter: chapterLabel(alert.chapterKey),
                percent: alert.percent === null ? 0 : roundHalfExpand(alert.percent, 0),
                students: alert.students,
              })}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The heatmap of one class: both tables, the legend, the question alerts and the re-teach set. */
export function HeatmapView({ heatmap }: { heatmap: ClassHeatmap }) {
  const { t, formatDateTime } = useI18n();
  const overall = t("admin.reports.heatmap.overall");
  const chapters = useMemo(
    () =>
      heatTable(
        heatmap.tests.map((x) => ({ ...x, cells: x.chapters })),
        heatmap.overall,
        overall,
        (c) => c.chapterKey,
      ),
    [heatmap, overall],
  );
  const outcomes = useMemo(
    () =>
      heatTable(
        heatmap.tests.map((x) => ({ ...x, cells: x.outcomes })),
        heatmap.overallOutcomes,
        overall,
        (c) => c.outcomeKey,
      ),
    [heatmap, overall],
  );
  if (heatmap.tests.length === 0)
    return <p className="vx-muted">{t("admin.reports.heatmap.empty")}</p>;
  return (
    <div className="vx-stack">
      <p className="vx-muted">
        {t("desktop.heatmap.asOf", { when: formatDateTime(heatmap.asOf) })}
      </p>
      <p data-testid="heatmap-rules">{t("admin.reports.heatmap.rules")}</p>
      <HeatTableView
        table={chapters}
        corner={t("desktop.heatmap.chapters")}
        label={chapterLabel}
        testId="heatmap-chapters"
      />
      {heatmap.overallOutcomes.length > 0 ? (
        <HeatTableView
          table={outcomes}
          corner={t("desktop.heatmap.outcomes")}
          label={same}
          testId="heatmap-outcomes"
        />
      ) : null}
      <p className="vx-muted" data-testid="heatmap-legend">
        {t("admin.reports.heatmap.legend")}
      </p>
      <ItemAlerts heatmap={heatmap} />
      <ReteachCard classroomId={heatmap.classroomId} tests={heatmap.tests} />
    </div>
  );
}

function ClassHeatmapRead({ classroomId }: { classroomId: string }) {
  const api = useApi<Calls>();
  const member = useMember();
  const read = useScreenRead(
    () => api.teacherResults.classHeatmap(member.schoolId, classroomId),
    [api, member.schoolId, classroomId],
  );
  return (
    <ScreenReadView state={read.state} reload={read.reload}>
      {(heatmap) => <HeatmapView heatmap={heatmap} />}
    </ScreenReadView>
  );
}

function ClassChoice({ classes }: { classes: readonly Classroom[] }) {
  const { t } = useI18n();
  const [picked, setPicked] = useState<string | null>(null);
  const chosen = classes.find((c) => c.id === picked) ?? classes[0];
  if (!chosen) return <p className="vx-muted">{t("desktop.heatmap.noClasses")}</p>;
  return (
    <div className="vx-stack">
      {classes.length > 1 ? (
        <Field label={t("desktop.heatmap.class")} className="vx-heat__class">
          {(control) => (
            <select
              {...control}
              data-testid="heatmap-class"
              value={chosen.id}
              onChange={(e) => setPicked(e.target.value)}
            >
              {classes.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          )}
        </Field>
      ) : null}
      <ClassHeatmapRead classroomId={chosen.id} />
    </div>
  );
}

/** The teacher's class heatmap (route `heatmap`): how each of her classes did, chapter by chapter. */
export function HeatmapScreen() {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const classes = useScreenRead(
    () => api.teacher.classrooms(member.schoolId),
    [api, member.schoolId],
  );
  return (
    <section className="vx-page vx-stack" data-testid="heatmap">
      <h1>{t("admin.reports.heatmap.title")}</h1>
      <p className="vx-muted">{t("desktop.heatmap.lead")}</p>
      <ScreenReadView state={classes.state} reload={classes.reload}>
        {(list) => (
          <ClassChoice
            classes={list.filter((c) => c.teacherMembershipIds?.includes(member.membershipId))}
          />
        )}
      </ScreenReadView>
    </section>
  );
}
