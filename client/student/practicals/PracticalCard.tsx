import { useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { characters, COUNT_FROM } from "../journal/model";
import { canSubmit, MAX_EVIDENCE, type Practical } from "./model";
import { submitEvidence, type SubmitDeps } from "./submit";
import "../desk.css";

export interface PracticalCardProps {
  practical: Practical;
  draft: string;
  setDraft(text: string | null): void;
  deps: SubmitDeps;
}

export function PracticalCard({ practical: p, draft, setDraft, deps }: PracticalCardProps) {
  const { t, formatDateTime } = useI18n();
  const runner = useActionRunner();
  const [confirming, setConfirming] = useState(false);
  const [notice, setNotice] = useState<{ late: boolean; already: boolean } | null>(null);
  const used = characters(draft);

  const send = async () => {
    const outcome = await runner.run(() => submitEvidence(deps, p.id, draft));
    if (outcome === null) return;
    setConfirming(false);
    if (outcome.ok) {
      setDraft(null);
      setNotice(outcome.value);
    }
  };

  const releasedMarks = p.released && p.marks !== null ? p.marks : null;
  const late = p.late || notice?.late === true;

  return (
    <article className="vx-card vx-stack-tight" data-testid={`practical-${p.id}`}>
      <h2>{p.title}</h2>
      {p.instructions ? <p className="vx-prose vx-pre-line">{p.instructions}</p> : null}
      {p.closesAt ? (
        <p className="vx-muted">{t("practical.closes", { at: formatDateTime(p.closesAt) })}</p>
      ) : null}
      {p.rubric.length > 0 ? (
        <div data-testid={`practical-rubric-${p.id}`}>
          <h3>{t("mobile.practicals.rubric")}</h3>
          <ul>
            {p.rubric.map((c) => (
              <li key={c.key}>
                {t("mobile.practicals.criterion", {
                  label: c.label,
                  awarded: releasedMarks?.[c.key] ?? "—",
                  max: c.max,
                })}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      {notice?.already ? (
        <p className="vx-notice vx-notice--info" role="status">
          {t("practical.alreadySubmitted")}
        </p>
      ) : null}
      {p.released && p.awarded !== null && p.max !== null ? (
        <>
          <p className="vx-notice vx-notice--success" data-testid={`practical-result-${p.id}`}>
            {t("practical.result", { awarded: p.awarded, max: p.max })}
          </p>
          {p.correction ? (
            <p>
              {t("practical.corrected", {
                at: formatDateTime(p.correction.correctedAt),
                reason: p.correction.reason,
              })}
            </p>
          ) : null}
        </>
      ) : p.submittedAt ? (
        <p>
          {t("mobile.practicals.submitted", { at: formatDateTime(p.submittedAt) })}
          {late ? (
            <>
              {" "}
              <span className="vx-chip" data-status="late">
                {t("practical.late")}
              </span>
            </>
          ) : null}{" "}
          {t("practical.notReleased")}
        </p>
      ) : (
        <div className="vx-stack-tight">
          <Field
            label={t("mobile.practicals.evidence")}
            count={{ used, max: MAX_EVIDENCE, from: COUNT_FROM }}
          >
            {(control) => (
              <textarea
                {...control}
                data-testid={`evidence-${p.id}`}
                rows={6}
                value={draft}
                disabled={runner.busy}
                onChange={(event) => setDraft(event.target.value)}
              />
            )}
          </Field>
          <div>
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid={`submit-practical-${p.id}`}
              disabled={runner.busy || !canSubmit(draft)}
              onClick={() => {
                runner.clearError();
                setConfirming(true);
              }}
            >
              {t("practical.submit")}
            </button>
          </div>
        </div>
      )}
      {confirming && !p.submittedAt ? (
        <ConfirmDialog
          testId="practical-confirm"
          confirmTestId="practical-confirm-submit"
          title={t("mobile.practicals.confirmTitle")}
          body={t("mobile.practicals.confirmBody")}
          confirmLabel={t("mobile.common.submit")}
          busy={runner.busy}
          cancelDisabled={runner.busy}
          onConfirm={() => void send()}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </article>
  );
}
