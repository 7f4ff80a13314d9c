import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";
import type { AdjustmentReason, VoidReason } from "../../core/service/catalogue/teacherResults";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { Field } from "../../core/ui/Field";

const ADJUSTMENT_REASONS: readonly AdjustmentReason[] = [
  "technical_issue",
  "approved_accommodation",
  "school_event",
  "other",
];
const VOID_REASONS: readonly VoidReason[] = [
  "technical_issue",
  "administrative_error",
  "integrity_concern",
  "other",
];

/** What a ledger card's open panel shares with the card: the chosen reason and the runner. */
interface PanelBase {
  /** The card's `useId`, so the fields keep the card's ids. */
  ids: string;
  reason: string;
  onReason(reason: string): void;
  busy: boolean;
  error: Failure | null;
  onCancel(): void;
}

function ReasonSelect({
  ids,
  reasons,
  labelKey,
  testId,
  reason,
  onReason,
  busy,
}: {
  ids: string;
  reasons: readonly string[];
  labelKey: "reason" | "voidWhy";
  testId: string;
  reason: string;
  onReason(reason: string): void;
  busy: boolean;
}) {
  const { t } = useI18n();
  return (
    <Field
      label={t(
        labelKey === "reason" ? "desktop.teacher.ledger.reason" : "desktop.teacher.ledger.voidWhy",
      )}
      id={`${ids}-reason`}
    >
      {(control) => (
        <select
          {...control}
          data-testid={testId}
          value={reason}
          disabled={busy}
          onChange={(e) => onReason(e.target.value)}
        >
          <option value="">{t("desktop.teacher.ledger.chooseReason")}</option>
          {reasons.map((r) => (
            <option key={r} value={r}>
              {labelKey === "reason"
                ? t(`desktop.teacher.ledger.reason.${r as AdjustmentReason}`)
                : t(`desktop.teacher.ledger.voidReason.${r as VoidReason}`)}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}

/** Extending a student's time or granting a retake: a reason, and minutes for an extension. */
export function AdjustPanel({
  ids,
  kind,
  membershipId: id,
  minutes,
  onMinutes,
  minutesValid,
  mayExtend,
  reason,
  onReason,
  busy,
  error,
  onExtend,
  onRetake,
  onCancel,
}: PanelBase & {
  kind: "extend" | "retake";
  membershipId: string;
  minutes: string;
  onMinutes(minutes: string): void;
  minutesValid: boolean;
  /** False while the assignment, whose revision guards an extension, is not known. */
  mayExtend: boolean;
  onExtend(): void;
  onRetake(): void;
}) {
  const { t } = useI18n();
  return (
    <div className="vx-panel vx-stack-tight">
      {kind === "extend" ? (
        <Field
          label={t("desktop.teacher.ledger.minutes")}
          id={`${ids}-minutes`}
          invalid={!minutesValid}
          hint={t("mobile.teacher.ledger.extendNote")}
        >
          {(control) => (
            <input
              {...control}
              inputMode="numeric"
              data-testid={`extend-minutes-${id}`}
              value={minutes}
              disabled={busy}
              onChange={(e) => onMinutes(e.target.value)}
            />
          )}
        </Field>
      ) : null}
      <ReasonSelect
        ids={ids}
        reasons={ADJUSTMENT_REASONS}
        labelKey="reason"
        testId={`reason-${id}`}
        reason={reason}
        onReason={onReason}
        busy={busy}
      />
      <ActionErrorNotice error={error} />
      <div className="vx-cluster">
        {kind === "extend" ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid={`confirm-extend-${id}`}
            disabled={busy || reason === "" || !minutesValid || !mayExtend}
            aria-busy={busy || undefined}
            onClick={onExtend}
          >
            {t("desktop.teacher.ledger.confirmExtend")}
          </button>
        ) : (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid={`confirm-retake-${id}`}
            disabled={busy || reason === ""}
            aria-busy={busy || undefined}
            onClick={onRetake}
          >
            {t("desktop.teacher.ledger.confirmRetake")}
          </button>
        )}
        <button type="button" className="vx-button vx-button--secondary" onClick={onCancel}>
          {t("desktop.common.cancel")}
        </button>
      </div>
    </div>
  );
}

/** Voiding one attempt, for a reason. */
export function VoidPanel({
  ids,
  attemptId,
  reason,
  onReason,
  busy,
  error,
  onVoid,
  onCancel,
}: PanelBase & { attemptId: string; onVoid(): void }) {
  const { t } = useI18n();
  return (
    <div className="vx-panel vx-stack-tight">
      <p>{t("desktop.teacher.ledger.voidNote")}</p>
      <ReasonSelect
        ids={ids}
        reasons={VOID_REASONS}
        labelKey="voidWhy"
        testId={`void-reason-${attemptId}`}
        reason={reason}
        onReason={onReason}
        busy={busy}
      />
      <ActionErrorNotice error={error} />
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--danger"
          data-testid={`confirm-void-${attemptId}`}
          disabled={busy || reason === ""}
          aria-busy={busy || undefined}
          onClick={onVoid}
        >
          {t("desktop.teacher.ledger.confirmVoid")}
        </button>
        <button type="button" className="vx-button vx-button--secondary" onClick={onCancel}>
          {t("desktop.common.cancel")}
        </button>
      </div>
    </div>
  );
}
