import { useId, useState } from "react";
import type { FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import type { AcademicYear } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { KeptReadView } from "../KeptReadView";
import { RolloverPanel } from "./RolloverPanel";
import { indiaMidnight, yearFormValid } from "./yearForm";
import type { YearsDeps } from "./yearsDeps";

export function YearsScreen({ deps, schoolId }: { deps: YearsDeps; schoolId: string }) {
  const { t } = useI18n();
  const years = useScreenRead(() => deps.api.schoolAdmin.academicYears(schoolId), [deps, schoolId]);
  const rolloverId = useId();

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-years">
      <h1>{t("admin.tab.years")}</h1>
      <p className="vx-admin-lead">{t("admin.years.rules")}</p>
      <KeptReadView state={years.state} reload={years.reload}>
        {(list) => (
          <>
            <YearForm deps={deps} schoolId={schoolId} onCreated={years.reload} />
            <YearList years={list} />
            {list.length < 2 ? (
              <section className="vx-card vx-stack" aria-labelledby={rolloverId}>
                <h2 id={rolloverId}>{t("admin.years.rollover")}</h2>
                <p className="vx-muted">{t("admin.years.needTwo")}</p>
              </section>
            ) : (
              <RolloverPanel
                deps={deps}
                schoolId={schoolId}
                years={list}
                onCommitted={years.reload}
              />
            )}
          </>
        )}
      </KeptReadView>
    </section>
  );
}

function YearList({ years }: { years: AcademicYear[] }) {
  const { t, text, formatDate } = useI18n();
  const headingId = useId();
  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="year-list">
      <div className="vx-cluster">
        <h2 id={headingId}>{t("admin.years.list")}</h2>
        <span className="vx-muted">{t("admin.years.count", { count: years.length })}</span>
      </div>
      <p className="vx-muted">{t("admin.years.listLead")}</p>
      {years.length === 0 ? (
        <p>{t("admin.years.empty")}</p>
      ) : (
        <ul className="vx-admin-list" aria-labelledby={headingId}>
          {years.map((year) => (
            <li
              key={year.id}
              className="vx-admin-row"
              data-testid={`year-${year.id}`}
              data-status={year.status}
            >
              <div className="vx-admin-row__who">
                <span className="vx-admin-row__name">{year.label}</span>
                <span className="vx-admin-row__meta">
                  {formatDate(indiaMidnight(year.startsOn))} –{" "}
                  {formatDate(indiaMidnight(year.endsOn))}
                </span>
              </div>
              <span
                className="vx-chip"
                data-tone={year.status === "current" ? "success" : "neutral"}
              >
                {text(`admin.years.status.${year.status}`)}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function YearForm({
  deps,
  schoolId,
  onCreated,
}: {
  deps: YearsDeps;
  schoolId: string;
  onCreated(): void;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [label, setLabel] = useState("");
  const [startsOn, setStartsOn] = useState("");
  const [endsOn, setEndsOn] = useState("");
  const titleId = useId();
  const hintId = useId();
  const valid = yearFormValid(label, startsOn, endsOn);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const request = { label: label.trim(), startsOn, endsOn };
    const outcome = await runner.run(() => deps.workspace.createYear(schoolId, request));
    if (!outcome?.ok) return;
    setLabel("");
    setStartsOn("");
    setEndsOn("");
    onCreated();
  };

  return (
    <form
      className="vx-card vx-stack"
      aria-labelledby={titleId}
      aria-describedby={hintId}
      data-testid="year-form"
      onSubmit={submit}
      noValidate
    >
      <h2 id={titleId}>{t("admin.years.create")}</h2>
      <p className="vx-muted" id={hintId}>
        {t("admin.years.createHint")}
      </p>
      <div className="vx-admin-form">
        <Field label={t("admin.years.label")} hint={t("admin.years.labelHint")}>
          {(control) => (
            <input
              {...control}
              data-testid="year-label"
              autoComplete="off"
              placeholder="2027-28"
              value={label}
              readOnly={runner.busy}
              onChange={(event) => !runner.busy && setLabel(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("admin.years.startsOn")}>
          {(control) => (
            <input
              {...control}
              type="date"
              data-testid="year-start"
              value={startsOn}
              readOnly={runner.busy}
              onChange={(event) => !runner.busy && setStartsOn(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("admin.years.endsOn")}>
          {(control) => (
            <input
              {...control}
              type="date"
              data-testid="year-end"
              value={endsOn}
              min={startsOn || undefined}
              readOnly={runner.busy}
              onChange={(event) => !runner.busy && setEndsOn(event.target.value)}
            />
          )}
        </Field>
        <FormActions
          submit={t("admin.years.create")}
          testId="year-save"
          ready={valid}
          busy={runner.busy}
        />
      </div>
      <ActionErrorNotice error={runner.error} />
    </form>
  );
}
