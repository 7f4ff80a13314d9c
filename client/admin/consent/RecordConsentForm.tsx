import { useId, useState } from "react";
import type { FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { useActionRunner } from "../../core/ui/useActionRunner";
import type { ConsentDeps } from "./consentDeps";
import { DateGiven, MethodSelect, useFocusOnOpen } from "./consentFields";
import {
  attestationRequest,
  consentDraftValid,
  DEFAULT_METHOD,
  DEFAULT_RELATIONSHIP,
  indiaToday,
  RELATIONSHIPS,
  type ConsentDraft,
  type LedgerStudent,
} from "./consentForm";

export function RecordConsentForm({
  deps,
  schoolId,
  student,
  noticeId,
  onDone,
}: {
  deps: ConsentDeps;
  schoolId: string;
  student: LedgerStudent;
  noticeId: string;
  onDone(): void;
}) {
  const { t, text } = useI18n();
  const runner = useActionRunner();
  const today = indiaToday(deps.now());
  const [draft, setDraft] = useState<ConsentDraft>({
    guardianName: "",
    mobile: "",
    relationship: DEFAULT_RELATIONSHIP,
    method: DEFAULT_METHOD,
    attestedOn: today,
    evidenceRef: "",
  });
  const first = useFocusOnOpen<HTMLInputElement>();
  const titleId = useId();
  const valid = consentDraftValid(draft, today);
  const change = (next: Partial<ConsentDraft>) =>
    !runner.busy && setDraft((current) => ({ ...current, ...next }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const request = attestationRequest(draft, noticeId);
    const outcome = await runner.run(() =>
      deps.workspace.attestConsent(schoolId, student.membershipId, request),
    );
    if (outcome?.ok) onDone();
  };

  return (
    <form
      className="vx-card vx-stack"
      aria-labelledby={titleId}
      data-testid="consent-record"
      onSubmit={submit}
      noValidate
    >
      <h2 id={titleId}>{t("admin.consent.recordFor", { name: student.displayName })}</h2>
      <div className="vx-admin-form">
        <Field label={t("admin.consent.guardianName")}>
          {(control) => (
            <input
              {...control}
              ref={first}
              data-testid="consent-guardian"
              autoComplete="off"
              maxLength={120}
              value={draft.guardianName}
              readOnly={runner.busy}
              onChange={(event) => change({ guardianName: event.target.value })}
            />
          )}
        </Field>
        <Field label={t("admin.consent.mobile")}>
          {(control) => (
            <input
              {...control}
              type="tel"
              inputMode="tel"
              data-testid="consent-mobile"
              autoComplete="off"
              maxLength={20}
              value={draft.mobile}
              readOnly={runner.busy}
              onChange={(event) => change({ mobile: event.target.value })}
            />
          )}
        </Field>
        <Field label={t("admin.consent.relationship")}>
          {(control) => (
            <select
              {...control}
              data-testid="consent-relationship"
              value={draft.relationship}
              disabled={runner.busy}
              onChange={(event) =>
                change({ relationship: event.target.value as ConsentDraft["relationship"] })
              }
            >
              {RELATIONSHIPS.map((relation) => (
                <option key={relation} value={relation}>
                  {text(`admin.consent.relationship.${relation}`)}
                </option>
              ))}
            </select>
          )}
        </Field>
        <MethodSelect
          testId="consent-method"
          value={draft.method}
          disabled={runner.busy}
          onChange={(method) => change({ method: method as ConsentDraft["method"] })}
        />
        <DateGiven
          value={draft.attestedOn}
          max={today}
          disabled={runner.busy}
          onChange={(attestedOn) => change({ attestedOn })}
        />
        <Field label={t("admin.consent.evidence")}>
          {(control) => (
            <input
              {...control}
              data-testid="consent-evidence"
              autoComplete="off"
              maxLength={120}
              value={draft.evidenceRef}
              readOnly={runner.busy}
              onChange={(event) => change({ evidenceRef: event.target.value })}
            />
          )}
        </Field>
      </div>
      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={t("admin.consent.record")}
        testId="consent-record-save"
        ready={valid}
        busy={runner.busy}
        onCancel={onDone}
      />
    </form>
  );
}
