import { useI18n } from "../i18n/I18nProvider";
import "./boot.css";

export interface StartupErrorPanelProps {
  onRetry(): void;
  /** Offered once there is a session to end; a start that built nothing has none. */
  onSignOut?: () => void;
}

/** The start-up error: the app could not be built, or failed outside any one screen. */
export function StartupErrorPanel({ onRetry, onSignOut }: StartupErrorPanelProps) {
  const { t, errorText } = useI18n();
  return (
    <div className="vx-boot-panel" data-testid="startup-error">
      <div className="vx-boot-panel__card vx-notice vx-notice--danger" role="alert">
        <p>{errorText("INTERNAL_ERROR")}</p>
        <div className="vx-cluster">
          <button type="button" className="vx-button vx-button--primary" onClick={onRetry}>
            {t("desktop.common.retry")}
          </button>
          {onSignOut ? (
            <button type="button" className="vx-button vx-button--secondary" onClick={onSignOut}>
              {t("desktop.common.signOut")}
            </button>
          ) : null}
        </div>
      </div>
    </div>
  );
}
