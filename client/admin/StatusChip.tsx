import { useI18n } from "../core/i18n/I18nProvider";

const TONE: Record<string, "success" | "warning" | "neutral"> = {
  active: "success",
  suspended: "warning",
  deactivated: "neutral",
};

/** A member's or student's status: active, suspended or deactivated. */
export function StatusChip({ status }: { status: string }) {
  const { text } = useI18n();
  return (
    <span className="vx-chip" data-tone={TONE[status] ?? "neutral"}>
      {text(`desktop.admin.status.${status}`)}
    </span>
  );
}
