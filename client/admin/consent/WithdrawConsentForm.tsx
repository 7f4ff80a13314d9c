import { REASON_MAX } from "../../core/service/catalogue/limits";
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
  DEFAULT_METHOD,
  indiaToday,
  withdrawalDraftValid,
  withdrawalRequest,
  type LedgerStudent,
  type WithdrawalDraft,
} from "./consentForm";

export function WithdrawConsentForm({
  deps,
  schoolId,
  student,
  onDone,
}: {
  deps: ConsentDeps;
  schoolId: string;
  student: LedgerStudent;
  onDone(): void;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const today = indiaToday(deps.now());
  const [draft, setDraft] = useState<WithdrawalDraft>({
    method: DEFAULT_METHOD,
    attestedOn: today,
    reason: "",
  });
  const first = useFocusOnOpen<HTMLSelectElement>();
  const titleId = useId();
  const consentId = student.detail?.latestConsentId ?? "";
  const valid = consentId !== "" && withdrawalDraftValid(draft, today);
  const change = (next: Partial<WithdrawalDraft>) =>
    !runner.busy && setDraft((current) => ({ ...current, ...next }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const request = withdrawalRequest(draft);
    const outcome = await runner.run(() =>
      deps.workspace.withdrawConsent(schoolId, student.membershipId, consentId, request),
    );
    if (outcome?.ok) onDone();
  };

  return (
    <form
      className="vx-card vx-stack vx-consent-withdraw"
      aria-labelledby={titleId}
      data-testid="consent-withdraw"
      onSubmit={submit}
      noValidate
    >
      <h2 id={titleId}>{t("admin.consent.withdrawFor", { name: student.displayName })}</h2>
      <div className="vx-admin-form">
        <MethodSelect
          testId="consent-withdraw-method"
          inputRef={first}
          value={draft.method}
          disabled={runner.busy}
          onChange={(method) => change({ method: method as WithdrawalDraft["method"] })}
        />
        <DateGiven
          value={draft.attestedOn}
          max={today}
          disabled={runner.busy}
          onChange={(attestedOn) => change({ attestedOn })}
        />
      </div>
      <Field label={t("admin.consent.reason")}>
        {(control) => (
          <textarea
            {...control}
            data-testid="consent-reason"
            rows={2}
            maxLength={REASON_MAX}
            value={draft.reason}
            readOnly={runner.busy}
            onChange={(event) => change({ reason: event.target.value })}
          />
        )}
      </Field>
      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={t("admin.consent.withdraw")}
        testId="consent-withdraw-save"
        danger
        ready={valid}
        busy={runner.busy}
        onCancel={onDone}
      />
    </form>
  );
}
