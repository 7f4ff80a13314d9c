import { useI18n } from "../i18n/I18nProvider";
import "./signin.css";

// Sample data must never pass for a real school's, so every demo screen carries this mark.
export function DemoMark({ className }: { className?: string }) {
  const { t } = useI18n();
  return (
    <span
      className={className ? `vx-demo-mark ${className}` : "vx-demo-mark"}
      data-testid="demo-mark"
    >
      {t("desktop.demo.mark")}
    </span>
  );
}
