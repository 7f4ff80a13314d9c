import { TEST_INSTRUCTIONS_MAX, TEST_TITLE_MAX } from "../../core/service/catalogue/limits";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { PaperSummary } from "../../core/service/catalogue/records";
import { levelLabel } from "../ui/levels";
import type { TestForm } from "./newTest";

export interface TestPaperStepProps {
  ids: string;
  form: TestForm;
  frozen: boolean;
  published: readonly PaperSummary[];
  choosePaper(paperId: string): void;
  edit(change: Partial<TestForm>): void;
}

/** The form's first step: which published paper, and the test's title and instructions. */
export function TestPaperStep({
  ids,
  form,
  frozen,
  published,
  choosePaper,
  edit,
}: TestPaperStepProps) {
  const { t } = useI18n();
  return (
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
  );
}
