import { useI18n } from "../i18n/I18nProvider";

/** Sample data must never pass for a real school's, so every demo screen carries this mark. */
export function DemoMark() {
  const { t } = useI18n();
  return (
    <span className="vx-demo-mark" data-testid="demo-mark">
      {t("desktop.demo.mark")}
    </span>
  );
}
