import { useNavigate } from "../../core/frame/frameContext";
import { useI18n } from "../../core/i18n/I18nProvider";

/**
 * Leaves a practice attempt open for later: the player keeps every answer on the way out, and the
 * practice screen's continue card brings the student back (a timed paper keeps its clock).
 */
export function LeavePractice() {
  const { t } = useI18n();
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className="vx-button vx-button--ghost"
      data-testid="leave-practice"
      onClick={() => navigate({ name: "practice" })}
    >
      {t("practice.leave")}
    </button>
  );
}
