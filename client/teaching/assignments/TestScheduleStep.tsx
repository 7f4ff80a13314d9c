import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { ATTEMPT_CHOICES, scheduleOf, windowTooShort, type TestForm } from "./newTest";
import { choosePreset, indiaWallTime, type OpensPreset } from "./schedule";

const PRESETS: readonly OpensPreset[] = ["now", "tomorrow9", "custom"];

export interface TestScheduleStepProps {
  ids: string;
  form: TestForm;
  frozen: boolean;
  /** The clock as the form read it for this render. */
  now: number;
  edit(change: Partial<TestForm>): void;
}

/** The form's last step: when the test opens, for how long, and how it runs. */
export function TestScheduleStep({ ids, form, frozen, now, edit }: TestScheduleStepProps) {
  const { t, formatDateTime } = useI18n();
  const deps = useAppDeps();
  const schedule = scheduleOf(form, now);
  const durationMinutes = Number.parseInt(form.duration, 10);
  return (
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
                onChange={(e) => edit({ opening: { ...form.opening, customText: e.target.value } })}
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
        <p className="vx-notice vx-notice--warning" role="note" data-testid="sched-window-short">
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
  );
}
