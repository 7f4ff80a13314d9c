import { useI18n } from "../../core/i18n/I18nProvider";
import type { Failure } from "../../core/result";

/** Why the last submit did not go through. */
export type SubmitProblem = Failure | "unsaved" | "refused";

/** Another window holds the attempt, or the lease was lost: answers are read only here. */
export function LeaseLostNotice(props: {
  leaseLost: boolean;
  takingOver: boolean;
  onTakeOver(): void;
}) {
  const { t } = useI18n();
  return (
    <div className="vx-notice vx-notice--warning vx-stack-tight" data-testid="lease-lost">
      <p>{t(props.leaseLost ? "desktop.exam.leaseLost" : "exam.writer.readOnly")}</p>
      <button
        type="button"
        className="vx-button vx-button--primary"
        disabled={props.takingOver}
        aria-busy={props.takingOver || undefined}
        onClick={props.onTakeOver}
      >
        {t("desktop.exam.takeOver")}
      </button>
    </div>
  );
}

/** The device copy of the answers could not be written. */
export function StorageFailedNotice(props: { retrying: boolean; onRetry(): void }) {
  const { t } = useI18n();
  return (
    <div className="vx-notice vx-notice--danger vx-stack-tight" data-testid="exam-storage-failed">
      <p>{t("exam.storage.error")}</p>
      <button
        type="button"
        className="vx-button vx-button--secondary"
        data-testid="retry-exam-storage"
        disabled={props.retrying}
        aria-busy={props.retrying || undefined}
        onClick={props.onRetry}
      >
        {t("desktop.common.retry")}
      </button>
    </div>
  );
}

export function SubmitProblemNotice({
  problem,
  rejected,
}: {
  problem: SubmitProblem;
  rejected: readonly number[];
}) {
  const { t, errorText } = useI18n();
  return (
    <p className="vx-notice vx-notice--danger" role="alert" data-testid="submit-problem">
      {problem === "unsaved"
        ? t("desktop.exam.submitBlocked")
        : problem === "refused"
          ? t("player.refused.submitBlocked", {
              count: rejected.length,
              questions: rejected.map((i) => i + 1).join(", "),
            })
          : errorText(problem.code)}
    </p>
  );
}
