import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { Failure } from "../../core/result";

// Refusals of a practice start worded for a student; other codes read the shared error texts.
const START_TEXTS: Readonly<Record<string, MessageKey>> = {
  PAPER_NOT_PUBLISHED: "student.practice.fullNotReady",
  STUDENT_CLASS_REQUIRED: "student.practice.classRequired",
  NOT_READY: "student.practice.noQuestions",
};

/** Why a practice could not start; nothing without a failure. */
export function StartError({ error }: { error: Failure | null }) {
  const { t, errorText } = useI18n();
  if (!error) return null;
  const own = error.code === null ? undefined : START_TEXTS[error.code];
  return (
    <div className="vx-notice vx-notice--danger" role="alert" data-testid="practice-start-error">
      {own ? t(own) : errorText(error.code)}
    </div>
  );
}
