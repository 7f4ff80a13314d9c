import { useI18n } from "../../core/i18n/I18nProvider";
import type { PastedRoster } from "./rosterPaste";

/** What the text will send, said before anything is sent: skipped lines and changed dates. */
export function PastedSummary({ pasted }: { pasted: PastedRoster }) {
  const { t } = useI18n();
  const { rows, headerSkipped, headerLine, titleSkipped, blankSkipped, conversions } = pasted;
  if (rows.length === 0 && !headerSkipped && blankSkipped === 0) return null;
  // Below a title the office is told which line was taken for the headings.
  const heading =
    headerLine !== null && titleSkipped > 0
      ? t("admin.roster.read.headerBelow", { line: headerLine, count: titleSkipped })
      : headerSkipped
        ? t("admin.roster.read.header")
        : null;
  const first = conversions[0];
  return (
    <div className="vx-notice vx-notice--info vx-stack-tight" data-testid="import-read">
      <p>
        {t("admin.roster.read.rows", { count: rows.length })}
        {heading !== null ? ` ${heading}` : ""}
        {blankSkipped > 0 ? ` ${t("admin.roster.read.blank", { count: blankSkipped })}` : ""}
      </p>
      {first ? (
        <details data-testid="import-dates">
          <summary>
            {t("admin.roster.read.dates", {
              count: conversions.length,
              typed: first.typed,
              sent: first.sent,
            })}
          </summary>
          <ul>
            {conversions.map((change) => (
              <li key={change.rowNumber}>
                {t("admin.roster.read.dateRow", {
                  row: change.rowNumber,
                  typed: change.typed,
                  sent: change.sent,
                })}
              </li>
            ))}
          </ul>
        </details>
      ) : null}
      {pasted.twoDigitPivot !== null ? (
        <p data-testid="import-date-pivot">
          {t("admin.roster.read.datePivot", {
            pivot: String(pasted.twoDigitPivot).padStart(2, "0"),
          })}
        </p>
      ) : null}
    </div>
  );
}
