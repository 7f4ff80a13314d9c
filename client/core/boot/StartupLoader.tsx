import { useI18n } from "../i18n/I18nProvider";
import "./boot.css";

export function StartupLoader() {
  const { t } = useI18n();
  return (
    <div className="vx-boot-loader" role="status" aria-live="polite" data-testid="boot-loader">
      <span className="vx-spinner" aria-hidden="true" />
      <span className="vx-boot-loader__label">{t("loader.app")}</span>
    </div>
  );
}
