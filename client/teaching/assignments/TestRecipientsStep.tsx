import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { Classroom, PaperSummary, RosterStudent } from "../../core/service/catalogue/records";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import type { ScreenRead } from "../../core/ui/useScreenRead";
import { levelLabel } from "../ui/levels";
import type { TestForm } from "./newTest";

export interface TestRecipientsStepProps {
  ids: string;
  form: TestForm;
  frozen: boolean;
  mine: readonly Classroom[];
  paper: PaperSummary | null;
  classroom: Classroom | null;
  roster: ScreenRead<RosterStudent[]>;
  /** The class's active students; null while the roster loads or failed. */
  offered: readonly RosterStudent[] | null;
  recipients: readonly string[];
  edit(change: Partial<TestForm>): void;
}

/** The form's second step: the class, and which of its students get the test. */
export function TestRecipientsStep({
  ids,
  form,
  frozen,
  mine,
  paper,
  classroom,
  roster,
  offered,
  recipients,
  edit,
}: TestRecipientsStepProps) {
  const { t } = useI18n();
  return (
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
        <p className="vx-notice vx-notice--warning" role="note" data-testid="sched-level-mismatch">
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
                    {s.rollNumber === null ? s.displayName : `${s.rollNumber}. ${s.displayName}`}
                  </span>
                </label>
              ))}
            </>
          )}
        </fieldset>
      ) : null}
    </>
  );
}
