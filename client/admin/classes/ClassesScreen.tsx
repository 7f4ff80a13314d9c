import type { ApiSlice } from "../../core/service";
import { useId, useState } from "react";
import type { FormEvent } from "react";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ok } from "../../core/result";
import type { Result } from "../../core/result";
import type { AcademicYear, Classroom } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { KeptReadView } from "../KeptReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { currentClasses, currentYearOf, LEVEL_LABEL, studentCounts } from "./years";

export interface ClassesDeps {
  api: ApiSlice<{
    schoolAdmin: "classrooms" | "academicYears" | "students" | "createClassroom";
  }>;
}

export interface ClassesScreenProps {
  deps: ClassesDeps;
  schoolId: string;
  navigate: Navigate;
}

interface ClassesView {
  year: AcademicYear | null;
  classes: Classroom[];
  students: Map<string, number>;
}

const LEVELS = [12, 11] as const;

export function ClassesScreen({ deps, schoolId, navigate }: ClassesScreenProps) {
  const { t } = useI18n();
  const view = useScreenRead(async (): Promise<Result<ClassesView>> => {
    const [rooms, years, students] = await Promise.all([
      deps.api.schoolAdmin.classrooms(schoolId),
      deps.api.schoolAdmin.academicYears(schoolId),
      deps.api.schoolAdmin.students(schoolId),
    ]);
    if (!rooms.ok) return rooms;
    if (!years.ok) return years;
    if (!students.ok) return students;
    return ok({
      year: currentYearOf(years.value),
      classes: currentClasses(rooms.value, years.value),
      students: studentCounts(students.value),
    });
  }, [deps, schoolId]);
  const year = view.state.kind === "ready" ? view.state.value.year : null;

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-classes">
      <h1>{t("desktop.admin.classes.title")}</h1>
      <p className="vx-admin-lead">
        {t("desktop.admin.classes.lead")}
        {year !== null ? ` · ${year.label}` : null}
      </p>
      <KeptReadView state={view.state} reload={view.reload}>
        {(value) => (
          <>
            <ClassForm deps={deps} schoolId={schoolId} year={value.year} onCreated={view.reload} />
            {value.classes.length === 0 ? (
              <p className="vx-muted">{t("desktop.admin.classes.empty")}</p>
            ) : (
              LEVELS.map((level) => (
                <LevelGroup
                  key={level}
                  level={level}
                  classes={value.classes.filter((room) => room.standard === level)}
                  students={value.students}
                  navigate={navigate}
                />
              ))
            )}
          </>
        )}
      </KeptReadView>
    </section>
  );
}

function LevelGroup({
  level,
  classes,
  students,
  navigate,
}: {
  level: 11 | 12;
  classes: Classroom[];
  students: Map<string, number>;
  navigate: Navigate;
}) {
  const { t, text } = useI18n();
  const headingId = useId();
  if (classes.length === 0) return null;
  const open = (room: Classroom) => navigate({ name: "roster", params: { classroomId: room.id } });
  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId}>
      <h2 id={headingId}>{t("desktop.admin.classes.level", { level: LEVEL_LABEL[level] })}</h2>
      <ul className="vx-admin-list" aria-labelledby={headingId} data-testid={`classes-${level}`}>
        {classes.map((room) => (
          <li
            key={room.id}
            className="vx-admin-row"
            data-testid={`class-${room.id}`}
            data-opens=""
            onClick={(event) => {
              if (!(event.target as HTMLElement).closest("button")) open(room);
            }}
          >
            <div className="vx-admin-row__who">
              <span className="vx-admin-row__name">{room.name}</span>
              <span className="vx-admin-row__meta">
                {text(`desktop.admin.classes.medium.${room.medium}`)} ·{" "}
                {t("desktop.admin.classes.teachers", { count: room.teacherMembershipIds.length })} ·{" "}
                {t("desktop.admin.classes.students", { count: students.get(room.id) ?? 0 })}
              </span>
            </div>
            <div className="vx-cluster">
              {room.teacherMembershipIds.length === 0 ? (
                <span className="vx-chip" data-tone="warning">
                  {t("desktop.admin.setup.todo")}
                </span>
              ) : null}
              <button
                type="button"
                className="vx-button vx-button--secondary"
                aria-label={t("desktop.admin.classes.openRosterOf", { name: room.name })}
                onClick={() => open(room)}
              >
                {t("desktop.admin.classes.openRoster")}
              </button>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}

function ClassForm({
  deps,
  schoolId,
  year,
  onCreated,
}: {
  deps: ClassesDeps;
  schoolId: string;
  year: AcademicYear | null;
  onCreated(): void;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [name, setName] = useState("");
  const [standard, setStandard] = useState<11 | 12>(11);
  const [medium, setMedium] = useState<Classroom["medium"]>("en");
  const [created, setCreated] = useState<string | null>(null);
  const titleId = useId();
  const hintId = useId();
  const valid = name.trim() !== "" && year !== null;

  const create = async (event: FormEvent) => {
    event.preventDefault();
    if (!valid || year === null) return;
    setCreated(null);
    const request = { academicYearId: year.id, name: name.trim(), standard, medium };
    const outcome = await runner.run(() => deps.api.schoolAdmin.createClassroom(schoolId, request));
    if (!outcome?.ok) return;
    setName("");
    setCreated(outcome.value.name);
    onCreated();
  };

  return (
    <form
      className="vx-card vx-stack"
      aria-labelledby={titleId}
      data-testid="class-form"
      onSubmit={create}
      noValidate
    >
      <h2 id={titleId}>{t("desktop.admin.classes.new")}</h2>
      <div className="vx-admin-form">
        <Field label={t("desktop.admin.classes.name")}>
          {(control) => (
            <input
              {...control}
              data-testid="class-name"
              autoComplete="off"
              maxLength={40}
              value={name}
              onChange={(event) => !runner.busy && setName(event.target.value)}
            />
          )}
        </Field>
        <Field label={t("desktop.admin.classes.standard")}>
          {(control) => (
            <select
              {...control}
              data-testid="class-standard"
              value={standard}
              onChange={(event) =>
                !runner.busy && setStandard(event.target.value === "12" ? 12 : 11)
              }
            >
              <option value={11}>{LEVEL_LABEL[11]}</option>
              <option value={12}>{LEVEL_LABEL[12]}</option>
            </select>
          )}
        </Field>
        <Field label={t("desktop.admin.classes.mediumLabel")}>
          {(control) => (
            <select
              {...control}
              data-testid="class-medium"
              value={medium}
              onChange={(event) =>
                !runner.busy && setMedium(event.target.value as Classroom["medium"])
              }
            >
              <option value="en">{t("desktop.admin.classes.medium.en")}</option>
              <option value="mr">{t("desktop.admin.classes.medium.mr")}</option>
              <option value="semi">{t("desktop.admin.classes.medium.semi")}</option>
            </select>
          )}
        </Field>
        <FormActions
          submit={t("desktop.admin.classes.create")}
          testId="class-create"
          ready={valid}
          busy={runner.busy}
          describedBy={year === null ? hintId : undefined}
        />
      </div>
      {year === null ? (
        <p className="vx-field-hint" id={hintId}>
          {t("desktop.admin.classes.noYear")}
        </p>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      <div aria-live="polite">
        {created !== null ? (
          <p className="vx-notice vx-notice--success">
            {t("desktop.admin.classes.created", { name: created })}
          </p>
        ) : null}
      </div>
    </form>
  );
}
