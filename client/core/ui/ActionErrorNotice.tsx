import { useI18n } from "../i18n/I18nProvider";
import type { Failure } from "../result";

/** The danger notice for an action runner's last failure; renders nothing without one. */
export function ActionErrorNotice({ error }: { error: Failure | null }) {
  const { errorText } = useI18n();
  if (!error) return null;
  return (
    <div className="vx-notice vx-notice--danger" role="alert">
      {errorText(error.code)}
    </div>
  );
}
