import { useI18n } from "../i18n/I18nProvider";
import "./gates.css";

export interface SessionErrorPanelProps {
  code: string | null;
  onRetry(): void;
  onSignOut(): void;
}

export function SessionErrorPanel({ code, onRetry, onSignOut }: SessionErrorPanelProps) {
  const { t, errorText } = useI18n();
  return (
    <section className="vx-gate" data-testid="session-error">
      <div className="vx-gate__card">
        <div className="vx-notice vx-notice--danger" role="alert">
          {errorText(code)}
        </div>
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
