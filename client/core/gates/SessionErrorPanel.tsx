import { useI18n } from "../i18n/I18nProvider";
import "./gates.css";

export interface SessionErrorPanelProps {
  code: string | null;
  /** The panel tries again by itself (the service could not be reached); says so. */
  retrying?: boolean;
  onRetry(): void;
  onSignOut(): void;
}

export function SessionErrorPanel({ code, retrying, onRetry, onSignOut }: SessionErrorPanelProps) {
  const { t, errorText } = useI18n();
  return (
    <section className="vx-gate" data-testid="session-error">
      <div className="vx-gate__card">
        <div className="vx-notice vx-notice--danger" role="alert">
          {errorText(code)}
        </div>
        {retrying ? (
          <p className="vx-field-hint" role="status" data-testid="session-retrying">
            {t("desktop.common.retryingItself")}
          </p>
        ) : null}
        <div className="vx-gate__actions">
          <button type="button" className="vx-button vx-button--primary" onClick={onRetry}>
            {t("desktop.common.retry")}
          </button>
          <button type="button" className="vx-button vx-button--secondary" onClick={onSignOut}>
            {t("desktop.common.signOut")}
          </button>
        </div>
      </div>
    </section>
  );
}
