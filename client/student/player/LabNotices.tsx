import { useI18n } from "../../core/i18n/I18nProvider";
import type { LabMonitorState } from "./deps";

/** What the lab monitor tells the student while a class test runs under it. */
export function LabNotices({ lab, failed }: { lab: LabMonitorState; failed: boolean }) {
  const { t, errorText } = useI18n();
  return (
    <>
      {lab.active ? (
        <p className="vx-notice vx-notice--info" data-testid="lab-mode">
          {t("desktop.lab.active")}
        </p>
      ) : null}
      {lab.active && lab.storageFailed ? (
        <p className="vx-notice vx-notice--warning" role="status" data-testid="lab-storage-failed">
          {t("desktop.lab.storageFailed")}
        </p>
      ) : null}
      {lab.active && lab.unreachable ? (
        <p className="vx-notice vx-notice--info" role="status" data-testid="lab-events-waiting">
          {t("desktop.lab.eventsWaiting")}
        </p>
      ) : null}
      {failed ? (
        <p className="vx-notice vx-notice--danger" role="alert">
          {errorText("INTERNAL_ERROR")}
        </p>
      ) : null}
    </>
  );
}
