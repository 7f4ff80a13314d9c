import { REASON_MAX } from "../../core/service/catalogue/limits";
import { useEffect, useId, useRef, useState } from "react";
import type { FormEvent, Ref } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import type { Result } from "../../core/result";
import type {
  ConsentAttestation,
  ConsentLedger,
  ConsentRecord,
  ConsentWithdrawal,
} from "../../core/service/catalogue/workspace";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { KeptReadView } from "../KeptReadView";
import {
  consentActions,
  consentDraftValid,
  DEFAULT_METHOD,
  DEFAULT_RELATIONSHIP,
  indiaToday,
  METHODS,
  RELATIONSHIPS,
  withdrawalDraftValid,
  type ConsentDraft,
  type LedgerStudent,
  type WithdrawalDraft,
} from "./consentForm";

export interface ConsentDeps {
  consents(schoolId: string): Promise<Result<ConsentLedger>>;
  attestConsent(
    schoolId: string,
    membershipId: string,
    request: ConsentAttestation,
  ): Promise<Result<ConsentRecord>>;
  withdrawConsent(
    schoolId: string,
    membershipId: string,
    consentId: string,
    request: ConsentWithdrawal,
  ): Promise<Result<ConsentRecord>>;
  now(): number;
}

type OpenForm = { kind: "record" | "withdraw"; student: LedgerStudent } | null;

const TONE: Record<LedgerStudent["state"], "success" | "warning"> = {
  pending: "warning",
  recorded: "success",
  accepted: "success",
  acceptance_required: "warning",
};

export function ConsentScreen({ deps, schoolId }: { deps: ConsentDeps; schoolId: string }) {
  const { t, text } = useI18n();
  const read = useScreenRead(() => deps.consents(schoolId), [deps, schoolId]);
  const [open, setOpen] = useState<OpenForm>(null);
  const listId = useId();

  // Finishing or cancelling a form closes it and reads the ledger again.
  const close = () => {
    setOpen(null);
    read.reload();
  };

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-consent">
      <h1>{t("admin.tab.consent")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.consent.lead")}</p>
      <KeptReadView state={read.state} reload={read.reload}>
        {(ledger) => (
          <>
            {ledger.currentNotice ? (
              <p className="vx-muted">
                {t("admin.consent.currentNotice", {
                  version: String(ledger.currentNotice.version),
                })}
              </p>
            ) : (
              <p className="vx-notice vx-notice--warning">{t("admin.consent.noNotice")}</p>
            )}
            {open?.kind === "record" && ledger.currentNotice ? (
              <RecordForm
                key={open.student.membershipId}
                deps={deps}
                schoolId={schoolId}
                student={open.student}
                noticeId={ledger.currentNotice.id}
                onDone={close}
              />
            ) : null}
            {open?.kind === "withdraw" ? (
              <WithdrawForm
                key={open.student.membershipId}
                deps={deps}
                schoolId={schoolId}
                student={open.student}
                onDone={close}
              />
            ) : null}
            <h2 id={listId} className="vx-visually-hidden">
              {t("admin.consent.list")}
            </h2>
            <ul
              className="vx-card vx-admin-list"
              aria-labelledby={listId}
              data-testid="consent-list"
            >
              {ledger.students.map((student) => {
                const actions = consentActions(student, ledger.currentNotice !== null);
                // The buttons keep their visible words as their names (in both languages);
                // the student's name tells the rows apart.
                const nameId = `${listId}-${student.membershipId}`;
                return (
                  <li
                    key={student.membershipId}
                    className="vx-admin-row"
                    data-testid={`consent-${student.membershipId}`}
                  >
                    <div className="vx-admin-row__who">
                      <span className="vx-admin-row__name" id={nameId}>
                        {student.displayName}
                      </span>
                      {student.detail?.guardianName ? (
                        <span className="vx-admin-row__meta">
                          {t("admin.consent.guardian")}: {student.detail.guardianName}
                          {student.detail.guardianMobileMasked
                            ? ` · ${student.detail.guardianMobileMasked}`
                            : null}
                        </span>
                      ) : null}
                    </div>
                    <div className="vx-cluster">
                      <span className="vx-chip" data-tone={TONE[student.state] ?? "neutral"}>
                        {text(`admin.consent.state.${student.state}`)}
                      </span>
                      {actions.record ? (
                        <button
                          type="button"
                          className="vx-button vx-button--secondary"
                          aria-describedby={nameId}
                          disabled={open !== null}
                          onClick={() => setOpen({ kind: "record", student })}
                        >
                          {t("admin.consent.record")}
                        </button>
                      ) : null}
                      {actions.withdraw ? (
                        <button
                          type="button"
                          className="vx-button vx-button--danger"
                          aria-describedby={nameId}
                          disabled={open !== null}
                          onClick={() => setOpen({ kind: "withdraw", student })}
                        >
                          {t("admin.consent.withdraw")}
                        </button>
                      ) : null}
                    </div>
                  </li>
                );
              })}
            </ul>
          </>
        )}
      </KeptReadView>
    </section>
  );
}

// The form takes the focus when it opens, so keyboard and screen-reader users land in it.
function useFocusOnOpen<T extends HTMLElement>() {
  const first = useRef<T>(null);
  useEffect(() => first.current?.focus(), []);
  return first;
}

function MethodSelect({
  value,
  onChange,
  testId,
  disabled,
  inputRef,
}: {
  value: string;
  onChange(value: string): void;
  testId: string;
  disabled: boolean;
  inputRef?: Ref<HTMLSelectElement>;
}) {
  const { t, text } = useI18n();
  return (
    <Field label={t("admin.consent.method")}>
      {(control) => (
        <select
          {...control}
          ref={inputRef}
          data-testid={testId}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        >
          {METHODS.map((method) => (
            <option key={method} value={method}>
              {text(`admin.consent.method.${method}`)}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}

function DateGiven({
  value,
  max,
  onChange,
  disabled,
}: {
  value: string;
  max: string;
  onChange(value: string): void;
  disabled: boolean;
}) {
  const { t } = useI18n();
  const future = value !== "" && value > max;
  return (
    <Field
      label={t("admin.consent.date")}
      error={future ? t("admin.consent.futureDate") : undefined}
    >
      {(control) => (
        <input
          {...control}
          type="date"
          data-testid="consent-date"
          value={value}
          max={max}
          readOnly={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}

function RecordForm({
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
    const evidence = draft.evidenceRef.trim();
    const request: ConsentAttestation = {
      noticeVersionId: noticeId,
      guardian: {
        name: draft.guardianName.trim(),
        relationship: draft.relationship,
        mobile: draft.mobile.trim(),
      },
      method: draft.method,
      attestedOn: draft.attestedOn,
      evidenceRef: evidence === "" ? null : evidence,
    };
    const outcome = await runner.run(() =>
      deps.attestConsent(schoolId, student.membershipId, request),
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

function WithdrawForm({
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
    const request: ConsentWithdrawal = {
      method: draft.method,
      attestedOn: draft.attestedOn,
      reason: draft.reason.trim(),
    };
    const outcome = await runner.run(() =>
      deps.withdrawConsent(schoolId, student.membershipId, consentId, request),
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
