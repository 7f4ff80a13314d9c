import { useEffect, useId, useState, useSyncExternalStore } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { AcademicYear, Classroom } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { LEVEL_LABEL } from "../classes/years";
import { OpenWorkNotice } from "./OpenWorkNotice";
import { canCommit, RolloverController, yearsInOrder } from "./rollover";
import type { YearsDeps } from "./yearsDeps";

const classLabel = (room: Classroom) => `${LEVEL_LABEL[room.standard]} · ${room.name}`;

export function RolloverPanel({
  deps,
  schoolId,
  years,
  onCommitted,
}: {
  deps: YearsDeps;
  schoolId: string;
  years: AcademicYear[];
  onCommitted(): void;
}) {
  const { t, text } = useI18n();
  const [controller] = useState(
    () =>
      new RolloverController(
        {
          preview: (plan) => deps.workspace.previewRollover(schoolId, plan),
          commit: (request) => deps.workspace.commitRollover(schoolId, request),
          newKey: deps.newKey,
        },
        years,
      ),
  );
  const view = useSyncExternalStore(controller.subscribe, controller.get);
  const classes = useScreenRead(() => deps.api.schoolAdmin.classrooms(schoolId), [deps, schoolId]);
  const [confirming, setConfirming] = useState(false);
  const headingId = useId();
  const mappingId = useId();
  const previewId = useId();

  useEffect(() => controller.setYears(years), [controller, years]);
  useEffect(() => () => controller.close(), [controller]);

  const rooms = classes.state.kind === "ready" ? classes.state.value : [];
  const fromClasses = rooms.filter((room) => room.academicYearId === view.fromYearId);
  const toClasses = rooms.filter((room) => room.academicYearId === view.toYearId);
  const frozen = view.busy === "commit" || view.locked;
  const ordered = yearsInOrder(years, view.fromYearId, view.toYearId);
  const previewReady = controller.canPreview() && classes.state.kind === "ready";
  const toYear = years.find((year) => year.id === view.toYearId);

  const commit = async () => {
    setConfirming(false);
    await controller.commit();
    if (controller.get().committed !== null) {
      onCommitted();
      classes.reload();
    }
  };

  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="rollover">
      <h2 id={headingId}>{t("admin.years.rollover")}</h2>
      <div className="vx-admin-form">
        {(
          [
            ["from", view.fromYearId, (id: string) => controller.setFrom(id)],
            ["to", view.toYearId, (id: string) => controller.setTo(id)],
          ] as const
        ).map(([end, value, choose]) => (
          <Field key={end} label={t(`admin.years.${end}`)}>
            {(control) => (
              <select
                {...control}
                data-testid={`rollover-${end}`}
                value={value}
                disabled={frozen}
                onChange={(event) => choose(event.target.value)}
              >
                {years.map((year) => (
                  <option key={year.id} value={year.id}>
                    {year.label}
                  </option>
                ))}
              </select>
            )}
          </Field>
        ))}
      </div>
      {!ordered ? <p className="vx-field-hint">{t("admin.years.order")}</p> : null}

      <h3 id={mappingId}>{t("admin.years.mapping")}</h3>
      <ScreenReadView state={classes.state} reload={classes.reload}>
        {() =>
          fromClasses.length === 0 ? (
            <p className="vx-muted">{t("admin.years.noClasses")}</p>
          ) : (
            <div className="vx-admin-form" role="group" aria-labelledby={mappingId}>
              {fromClasses.map((room) => (
                <MappingSelect
                  key={room.id}
                  room={room}
                  targets={toClasses}
                  value={view.mappings[room.id] ?? ""}
                  disabled={frozen}
                  onChange={(target) => controller.setMapping(room.id, target)}
                />
              ))}
            </div>
          )
        }
      </ScreenReadView>

      <ActionErrorNotice error={view.error} />
      {view.locked ? (
        <div className="vx-notice vx-notice--warning" role="status" data-testid="rollover-unknown">
          <p>{view.changedSinceCommit ? t("admin.years.changed") : t("admin.years.unknown")}</p>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="rollover-check"
            disabled={view.busy !== null}
            onClick={() => void controller.check()}
          >
            {t("admin.years.check")}
          </button>
        </div>
      ) : null}

      {view.preview ? (
        <>
          <OpenWorkNotice
            work={view.preview.value.openWork ?? []}
            rooms={rooms}
            year={years.find((year) => year.id === view.fromYearId)?.label ?? ""}
          />
          {view.preview.value.conflicts.length > 0 ? (
            <p className="vx-notice vx-notice--warning" role="alert">
              {t("admin.years.conflicts", { list: view.preview.value.conflicts.join(", ") })}
            </p>
          ) : null}
          <h3 id={previewId}>{t("admin.years.preview")}</h3>
          {view.preview.value.rows.length === 0 ? (
            <p className="vx-muted">{t("admin.years.noRows")}</p>
          ) : (
            <ul
              className="vx-admin-list"
              aria-labelledby={previewId}
              data-testid="rollover-preview"
            >
              {view.preview.value.rows.map((row) => (
                <li key={row.membershipId} className="vx-admin-row">
                  <span className="vx-admin-row__name">{row.displayName}</span>
                  <span className="vx-admin-row__meta">
                    {text(`admin.years.rowAction.${row.action}`)}
                  </span>
                  {typeof row.renumberedFrom === "number" && typeof row.rollNumber === "number" ? (
                    <span
                      className="vx-admin-row__meta"
                      data-testid={`rollover-renumbered-${row.membershipId}`}
                    >
                      {t("admin.years.renumbered", {
                        from: row.renumberedFrom,
                        to: row.rollNumber,
                      })}
                    </span>
                  ) : null}
                </li>
              ))}
            </ul>
          )}
        </>
      ) : null}

      <div aria-live="polite">
        {view.committed ? (
          <p className="vx-notice vx-notice--success" data-testid="rollover-committed">
            {t("admin.years.committed", { n: view.committed.enrolled })}
          </p>
        ) : null}
      </div>

      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="rollover-preview-btn"
          disabled={!previewReady}
          aria-busy={view.busy === "preview" || undefined}
          onClick={() => void controller.preview()}
        >
          {t("admin.years.previewAction")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="rollover-commit"
          disabled={!canCommit(view)}
          aria-busy={view.busy === "commit" || undefined}
          onClick={() => setConfirming(true)}
        >
          {t("admin.years.commit")}
        </button>
      </div>

      {confirming && view.preview ? (
        <ConfirmDialog
          testId="rollover-confirm"
          title={t("admin.years.confirmTitle")}
          body={t("admin.years.confirmBody", {
            // Those who leave or graduate get no class in the new year.
            count: view.preview.value.rows.filter(
              (row) => row.action !== "leave" && row.action !== "graduate",
            ).length,
            year: toYear?.label ?? "",
          })}
          confirmLabel={t("admin.years.commit")}
          destructive
          onConfirm={() => void commit()}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </section>
  );
}

function MappingSelect({
  room,
  targets,
  value,
  disabled,
  onChange,
}: {
  room: Classroom;
  targets: Classroom[];
  value: string;
  disabled: boolean;
  onChange(target: string | null): void;
}) {
  const { t } = useI18n();
  return (
    <Field label={t("admin.years.target", { name: classLabel(room) })}>
      {(control) => (
        <select
          {...control}
          data-testid={`rollover-map-${room.id}`}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value === "" ? null : event.target.value)}
        >
          <option value="">{t("admin.years.notMapped")}</option>
          {targets.map((target) => (
            <option key={target.id} value={target.id}>
              {classLabel(target)}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}
