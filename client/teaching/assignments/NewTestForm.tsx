import { TEST_INSTRUCTIONS_MAX, TEST_TITLE_MAX } from "../../core/service/catalogue/limits";
import { useId, useMemo, useState } from "react";
import type { FormEvent } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { ok } from "../../core/result";
import type { Classroom, PaperSummary } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { levelLabel } from "../ui/levels";
import {
  ATTEMPT_CHOICES,
  chosenRecipients,
  emptyForm,
  needOf,
  offeredStudents,
  saveDraft,
  scheduleOf,
  STEPS,
  windowTooShort,
  type PendingDraft,
  type Step,
  type TestForm,
} from "./newTest";
import { choosePreset, indiaWallTime, type OpensPreset } from "./schedule";

const PRESETS: readonly OpensPreset[] = ["now", "tomorrow9", "custom"];

export interface NewTestFormProps {
  papers: readonly PaperSummary[];
  classrooms: readonly Classroom[];
  onCreated(): void;
}

/** The three-step form that saves a class test as a draft. */
export function NewTestForm({ papers, classrooms, onCreated }: NewTestFormProps) {
  const { t, formatDateTime } = useI18n();
  const deps = useAppDeps();
  const member = useMember();
  const runner = useActionRunner();
  const ids = useId();
  const [form, setForm] = useState<TestForm>(emptyForm);
  const [step, setStep] = useState<Step>("paper");
  const [pending, setPending] = useState<PendingDraft | null>(null);
  const now = deps.now();

  const published = papers.filter((p) => p.state === "published");
  const mine = classrooms.filter((c) => c.teacherMembershipIds.includes(member.membershipId));
  const paper = published.find((p) => p.id === form.paperId) ?? null;
  const classroom = mine.find((c) => c.id === form.classroomId) ?? null;

  const roster = useScreenRead(async () => {
    if (form.classroomId === "") return ok([]);
    return deps.api.teacherRoster.students(member.schoolId, form.classroomId);
  }, [deps.api, member.schoolId, form.classroomId]);
  const offered = useMemo(
    () => (roster.state.kind === "ready" ? offeredStudents(roster.state.value) : null),
    [roster.state],
  );
  const recipients = chosenRecipients(offered, form.excluded);
  const locked = pending !== null;
  const frozen = locked || runner.busy;
  const stepIndex = STEPS.indexOf(step);
  const need = needOf(step, form, recipients, now);
  const anyNeed = STEPS.some((s) => needOf(s, form, recipients, now) !== null);

  const edit = (change: Partial<TestForm>) => {
    if (frozen) return;
    setForm((f) => ({ ...f, ...change }));
  };

  const choosePaper = (paperId: string) => {
    const chosen = published.find((p) => p.id === paperId);
    edit({
      paperId,
      ...(form.title.trim() === "" && chosen
        ? { title: chosen.title.slice(0, TEST_TITLE_MAX) }
        : {}),
    });
  };

  const save = async () => {
    if (runner.busy || anyNeed) return;
    const res = await runner.run(() =>
      saveDraft(
        {
          schoolId: member.schoolId,
          createAssignment: deps.api.teacher.createAssignment,
          assignment: deps.api.teacher.assignment,
          setRecipients: deps.api.teacherRoster.setRecipients,
        },
        form,
        recipients,
        pending,
        deps.now(),
        setPending,
      ),
    );
    if (!res?.ok) return;
    setForm((f) => ({ ...f, title: "", instructions: "", excluded: new Set() }));
    setStep("paper");
    onCreated();
  };

  const next = () => {
    if (need !== null || frozen) return;
    setStep(STEPS[Math.min(stepIndex + 1, STEPS.length - 1)]!);
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (step === "when" || locked) void save();
    else next();
  };

  const schedule = scheduleOf(form, now);
  const durationMinutes = Number.parseInt(form.duration, 10);

  return (
    <form
      className="vx-card vx-stack"
      data-testid="new-test-form"
      aria-labelledby={`${ids}-title`}
      onSubmit={onSubmit}
      noValidate
    >
      <h2 id={`${ids}-title`}>{t("desktop.teacher.tests.newTitle")}</h2>
      <ol className="vx-steps" data-testid="test-steps">
        {STEPS.map((s, i) => (
          <li
            key={s}
            aria-current={s === step ? "step" : undefined}
            data-done={i < stepIndex || undefined}
          >
            {t(`mobile.teacher.rd.sched.step.${s}`)}
          </li>
        ))}
      </ol>
      <p className="vx-muted" data-testid="test-step">
        {t("mobile.teacher.rd.sched.eyebrow", {
          n: stepIndex + 1,
          step: t(`mobile.teacher.rd.sched.step.${step}`),
        })}
      </p>
      {locked ? (
        <div className="vx-notice vx-notice--warning" role="alert" data-testid="recipients-retry">
          <p>{t("mobile.teacher.tests.recipientsRetry")}</p>
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="discard-draft"
              disabled={runner.busy}
              onClick={() => {
                runner.clearError();
                setPending(null);
              }}
            >
              {t("desktop.teacher.tests.discardPending")}
            </button>
          </div>
        </div>
      ) : null}

      {step === "paper" ? (
        <>
          <Field label={t("desktop.teacher.tests.paper")} id={`${ids}-paper`}>
            {(control) =>
              published.length === 0 ? (
                <p className="vx-notice vx-notice--warning" role="note">
                  {t("desktop.teacher.tests.noPaper")}
                </p>
              ) : (
                <select
                  {...control}
                  data-testid="pick-paper"
                  value={form.paperId}
                  disabled={frozen}
                  onChange={(e) => choosePaper(e.target.value)}
                >
                  <option value="">{t("desktop.teacher.tests.choose")}</option>
                  {published.map((p) => (
                    <option key={p.id} value={p.id}>
                      {t("desktop.teacher.tests.paperOption", {
                        title: p.title,
                        level: levelLabel(p.classLevel),
                      })}
                    </option>
                  ))}
                </select>
              )
            }
          </Field>
          <Field label={t("desktop.teacher.tests.testTitle")} id={`${ids}-name`}>
            {(control) => (
              <input
                {...control}
                data-testid="test-title"
                maxLength={TEST_TITLE_MAX}
                value={form.title}
                disabled={frozen}
                onChange={(e) => edit({ title: e.target.value })}
              />
            )}
          </Field>
          <Field label={t("desktop.teacher.tests.instructions")} id={`${ids}-instructions`}>
            {(control) => (
              <textarea
                {...control}
                data-testid="test-instructions"
                maxLength={TEST_INSTRUCTIONS_MAX}
                value={form.instructions}
                disabled={frozen}
                onChange={(e) => edit({ instructions: e.target.value })}
              />
            )}
          </Field>
        </>
      ) : null}

      {step === "who" ? (
        <>
          <Field label={t("desktop.teacher.tests.class")} id={`${ids}-class`}>
            {(control) => (
              <select
                {...control}
                data-testid="pick-class"
                value={form.classroomId}
                disabled={frozen}
                onChange={(e) => edit({ classroomId: e.target.value, excluded: new Set() })}
              >
                <option value="">{t("desktop.teacher.tests.choose")}</option>
                {mine.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.name}
                  </option>
                ))}
              </select>
            )}
          </Field>
          {paper && classroom && paper.classLevel !== classroom.standard ? (
            <p
              className="vx-notice vx-notice--warning"
              role="note"
              data-testid="sched-level-mismatch"
            >
              {t("mobile.teacher.rd.sched.levelMismatch", {
                paper: levelLabel(paper.classLevel),
                class: classroom.name,
                standard: levelLabel(classroom.standard),
              })}
            </p>
          ) : null}
          {classroom ? (
            <fieldset className="vx-fieldset" data-testid="recipients" disabled={frozen}>
              <legend>
                {t("desktop.teacher.tests.recipients", {
                  chosen: recipients.length,
                  total: offered?.length ?? 0,
                })}
              </legend>
              {offered === null ? (
                <ScreenReadView state={roster.state} reload={roster.reload}>
                  {() => null}
                </ScreenReadView>
              ) : (
                <>
                  <div>
                    <button
                      type="button"
                      className="vx-button vx-button--secondary"
                      data-testid="recipients-all"
                      onClick={() =>
                        edit({
                          excluded:
                            form.excluded.size === 0
                              ? new Set(offered.map((s) => s.membershipId))
                              : new Set(),
                        })
                      }
                    >
                      {t(
                        form.excluded.size === 0
                          ? "desktop.teacher.tests.clearAll"
                          : "desktop.teacher.tests.selectAll",
                      )}
                    </button>
                  </div>
                  {offered.map((s) => (
                    <label key={s.membershipId} className="vx-choice">
                      <input
                        type="checkbox"
                        data-testid={`recipient-${s.membershipId}`}
                        checked={!form.excluded.has(s.membershipId)}
                        onChange={(e) => {
                          const excluded = new Set(form.excluded);
                          if (e.target.checked) excluded.delete(s.membershipId);
                          else excluded.add(s.membershipId);
                          edit({ excluded });
                        }}
                      />
                      <span>
                        {s.rollNumber === null
                          ? s.displayName
                          : `${s.rollNumber}. ${s.displayName}`}
                      </span>
                    </label>
                  ))}
                </>
              )}
            </fieldset>
          ) : null}
        </>
      ) : null}

      {step === "when" ? (
        <>
          <fieldset className="vx-fieldset" data-testid="opens-at" disabled={frozen}>
            <legend>{t("desktop.teacher.tests.opens")}</legend>
            {PRESETS.map((preset) => (
              <label key={preset} className="vx-choice">
                <input
                  type="radio"
                  name={`${ids}-opens`}
                  data-testid={`opens-${preset}`}
                  checked={form.opening.preset === preset}
                  onChange={() => edit({ opening: choosePreset(form.opening, preset, deps.now()) })}
                />
                <span>{t(`desktop.teacher.tests.opens.${preset}`)}</span>
              </label>
            ))}
            {form.opening.preset === "custom" ? (
              <Field
                label={t("desktop.teacher.tests.customAt")}
                id={`${ids}-custom`}
                hint={t("desktop.teacher.tests.customHint")}
              >
                {(control) => (
                  <input
                    {...control}
                    type="datetime-local"
                    data-testid="opens-custom-at"
                    min={indiaWallTime(now)}
                    value={form.opening.customText}
                    onChange={(e) =>
                      edit({ opening: { ...form.opening, customText: e.target.value } })
                    }
                  />
                )}
              </Field>
            ) : null}
          </fieldset>
          <p data-testid="schedule-summary" role="status">
            {schedule
              ? t("desktop.teacher.schedule.summary", {
                  opens: formatDateTime(schedule.opensAt),
                  closes: formatDateTime(schedule.closesAt),
                })
              : t("desktop.teacher.schedule.invalid")}
          </p>
          <div className="vx-cluster">
            <Field label={t("desktop.teacher.tests.openFor")} id={`${ids}-hours`}>
              {(control) => (
                <input
                  {...control}
                  inputMode="numeric"
                  data-testid="open-for"
                  value={form.openFor}
                  disabled={frozen}
                  onChange={(e) => edit({ openFor: e.target.value })}
                />
              )}
            </Field>
            <Field label={t("desktop.teacher.tests.duration")} id={`${ids}-minutes`}>
              {(control) => (
                <input
                  {...control}
                  inputMode="numeric"
                  data-testid="duration"
                  value={form.duration}
                  disabled={frozen}
                  onChange={(e) => edit({ duration: e.target.value })}
                />
              )}
            </Field>
            <Field label={t("desktop.teacher.tests.attempts")} id={`${ids}-attempts`}>
              {(control) => (
                <select
                  {...control}
                  data-testid="test-attempts"
                  value={form.attempts}
                  disabled={frozen}
                  onChange={(e) => edit({ attempts: Number(e.target.value) })}
                >
                  {ATTEMPT_CHOICES.map((n) => (
                    <option key={n} value={n}>
                      {n}
                    </option>
                  ))}
                </select>
              )}
            </Field>
          </div>
          {windowTooShort(form) ? (
            <p
              className="vx-notice vx-notice--warning"
              role="note"
              data-testid="sched-window-short"
            >
              {t("mobile.teacher.rd.sched.windowShort", { minutes: durationMinutes })}
            </p>
          ) : null}
          <label className="vx-choice">
            <input
              type="checkbox"
              data-testid="test-held"
              checked={form.heldSolutions}
              disabled={frozen}
              onChange={(e) => edit({ heldSolutions: e.target.checked })}
            />
            <span>{t("desktop.teacher.tests.held")}</span>
          </label>
          <label className="vx-choice">
            <input
              type="checkbox"
              data-testid="test-rehearsal"
              checked={form.boardRehearsal}
              disabled={frozen}
              onChange={(e) => edit({ boardRehearsal: e.target.checked })}
            />
            <span>{t("desktop.teacher.tests.rehearsal")}</span>
          </label>
        </>
      ) : null}

      <p className="vx-notice vx-notice--info" role="note" data-testid="lab-mode-note">
        {t("desktop.teacher.tests.labNote")}
      </p>
      <ActionErrorNotice error={runner.error} />
      <p className="vx-field-hint" data-testid="test-need" aria-live="polite">
        {need ? t(`mobile.teacher.rd.sched.need.${need}`) : ""}
      </p>
      <div className="vx-cluster">
        {stepIndex > 0 && !locked ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="test-back"
            disabled={runner.busy}
            onClick={() => setStep(STEPS[stepIndex - 1]!)}
          >
            {t("desktop.teacher.tests.back")}
          </button>
        ) : null}
        {step === "when" || locked ? (
          <button
            type="submit"
            className="vx-button vx-button--primary"
            data-testid="create-test"
            disabled={runner.busy || anyNeed}
            aria-busy={runner.busy || undefined}
          >
            {t("desktop.teacher.tests.saveDraft")}
          </button>
        ) : (
          <button
            type="submit"
            className="vx-button vx-button--primary"
            data-testid="test-next"
            disabled={need !== null || frozen}
          >
            {t("desktop.teacher.tests.next", {
              step: t(`mobile.teacher.rd.sched.step.${STEPS[stepIndex + 1]!}`),
            })}
          </button>
        )}
      </div>
    </form>
  );
}
