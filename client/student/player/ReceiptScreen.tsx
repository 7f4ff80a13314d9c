import { useContext, useEffect, useState } from "react";
import { BrandHeader } from "../../core/frame/schoolBrand";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PlayerDeps } from "./deps";
import { clearClosedAttempt } from "./localRecords";
import { PlayerExtensionsContext } from "./extensions";
import type { Receipt } from "../../core/service";
import { readReceipt } from "../../core/service";

export interface ReceiptScreenProps {
  /** Only `attempts.receipt`, `store` and `schoolId` are used. */
  deps: Pick<PlayerDeps, "attempts" | "schoolId" | "store">;
  attemptId: string;
  /** The attempt's purpose, "assignment" or "practice". */
  purpose: string;
  navigate: Navigate;
  finishOnly?: boolean;
  onBack?: () => void;
}

type Stage =
  | { kind: "loading" }
  | { kind: "closing" }
  | { kind: "failed"; code: string | null }
  | { kind: "ready"; receipt: Receipt };

export const closingRetryMs = 2000;
const maxClosingRetryMs = 10000;

/** The receipt route (`receipt`). */
export function ReceiptScreen({
  deps,
  attemptId,
  purpose,
  navigate,
  finishOnly = false,
  onBack,
}: ReceiptScreenProps) {
  const { t, errorText, formatDateTime } = useI18n();
  const { PracticeReview } = useContext(PlayerExtensionsContext);
  const [stage, setStage] = useState<Stage>({ kind: "loading" });
  const [load, setLoad] = useState(0);

  // The service answers "NOT_READY" while the attempt is still closing; that is a wait, not a
  // failure, so the read is repeated until the receipt is there.
  useEffect(() => {
    let current = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const fetchOnce = async (attempt: number) => {
      const res = await deps.attempts.receipt(deps.schoolId, attemptId);
      if (!current) return;
      const parsed = res.ok ? readReceipt(res.value) : res;
      if (parsed.ok) {
        // The attempt is closed for good: whatever this computer still keeps of it (a store that
        // failed when the player closed it) only stands in the way now.
        void clearClosedAttempt(deps.store, attemptId);
        return setStage({ kind: "ready", receipt: parsed.value });
      }
      if (parsed.error.code === "NOT_READY") {
        setStage({ kind: "closing" });
        const wait = Math.min(maxClosingRetryMs, closingRetryMs * 2 ** Math.min(attempt, 4));
        timer = setTimeout(() => void fetchOnce(attempt + 1), wait);
        return;
      }
      setStage({ kind: "failed", code: parsed.error.code });
    };
    void fetchOnce(0);
    return () => {
      current = false;
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [deps, attemptId, load]);

  const back =
    finishOnly && onBack ? (
      <button
        type="button"
        className="vx-button vx-button--ghost"
        data-testid="finish-only-back"
        onClick={onBack}
      >
        {t("mobile.update.back")}
      </button>
    ) : null;

  return (
    <section className="vx-page vx-stack" data-testid="receipt">
      {finishOnly ? null : <BrandHeader form="header" />}
      <h1>{t("desktop.receipt.title")}</h1>
      {stage.kind === "loading" ? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      ) : null}
      {stage.kind === "closing" ? (
        <p className="vx-notice vx-notice--info" role="status" data-testid="receipt-closing">
          {t("desktop.receipt.closing")}
        </p>
      ) : null}
      {stage.kind === "failed" ? (
        <div className="vx-notice vx-notice--danger" role="alert">
          <p>{errorText(stage.code)}</p>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            onClick={() => {
              setStage({ kind: "loading" });
              setLoad((n) => n + 1);
            }}
          >
            {t("desktop.common.retry")}
          </button>
        </div>
      ) : null}
      {stage.kind === "ready" ? (
        <ReceiptCard receipt={stage.receipt} formatDateTime={formatDateTime} />
      ) : null}
      {back}
      {stage.kind === "ready" && !finishOnly && purpose === "practice" && PracticeReview ? (
        <PracticeReview attemptId={attemptId} navigate={navigate} />
      ) : null}
      {stage.kind === "ready" && !finishOnly && purpose === "assignment" ? (
        <div className="vx-stack-tight">
          <p>{t("student.receipt.pending")}</p>
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="receipt-results"
              onClick={() => navigate({ name: "results" })}
            >
              {t("mobile.tabs.results")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              onClick={() => navigate({ name: "practice" })}
            >
              {t("mobile.tabs.practice")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              onClick={() => navigate({ name: "home" })}
            >
              {t("mobile.tabs.home")}
            </button>
          </div>
        </div>
      ) : null}
    </section>
  );
}

function ReceiptCard({
  receipt,
  formatDateTime,
}: {
  receipt: Receipt;
  formatDateTime(v: string): string;
}) {
  const { t } = useI18n();
  return (
    <div className="vx-card vx-stack-tight" data-testid="receipt-summary">
      <p>{t("desktop.receipt.celebrate")}</p>
      <p>
        {t("desktop.receipt.code")} <strong data-testid="receipt-code">{receipt.code}</strong>
      </p>
      <p>
        {t(
          receipt.state === "expired"
            ? "desktop.receipt.state.expired"
            : "desktop.receipt.state.submitted",
        )}
      </p>
      <p>{t("desktop.receipt.answered", { answered: receipt.answered, items: receipt.items })}</p>
      {Array.isArray(receipt.countedItems) ? (
        <p data-testid="receipt-counted">
          {t("exam.receipt.counted", {
            questions: receipt.countedItems.map((i) => i + 1).join(", "),
          })}
        </p>
      ) : null}
      <p>{t("desktop.receipt.closedAt", { at: formatDateTime(receipt.closedAt) })}</p>
    </div>
  );
}
