import { useI18n } from "../i18n/I18nProvider";

/** Says that what is on screen is the sample school, so nobody takes it for their own. */
export function DemoMark({ demo }: { demo: boolean }) {
  const { t } = useI18n();
  if (!demo) return null;
  return (
    <span className="vx-chip vx-demo-mark" data-testid="demo-mark">
      {t("desktop.demo.mark")}
    </span>
  );
}
