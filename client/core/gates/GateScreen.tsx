import { useI18n } from "../i18n/I18nProvider";
import "./gates.css";

export const ACCOUNT_PATH = "/account";

export interface GateScreenProps {
  kind: "web_only" | "no_membership";
  openWeb(path: string): Promise<void>;
  onRetry(): void;
  onSignOut(): void;
}

export function GateScreen({ kind, openWeb, onRetry, onSignOut }: GateScreenProps) {
  const { t, text } = useI18n();
  return (
    <section className="vx-gate" data-testid={`gate-${kind}`} aria-labelledby="vx-gate-title">
      <div className="vx-gate__card">
        <h1 id="vx-gate-title">{text(`desktop.gate.${kind}.title`)}</h1>
        <p>{text(`desktop.gate.${kind}.body`)}</p>
        <div className="vx-gate__actions">
          <button
            type="button"
            className="vx-button vx-button--primary"
            onClick={() => {
              // The browser either opens or it does not; there is nothing to show either way.
              openWeb(ACCOUNT_PATH).catch(() => undefined);
            }}
          >
            {t("desktop.common.openWeb")}
          </button>
          <button type="button" className="vx-button vx-button--secondary" onClick={onRetry}>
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
