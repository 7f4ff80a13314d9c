import { useId } from "react";
import type { HeatCell } from "../../core/service/catalogue/teacherResults";
import { useI18n } from "../../core/i18n/I18nProvider";
import { wholePercentText } from "../../core/reports/reportFigures";
import { bandOf, cellMarks, type HeatTable } from "./heatTable";

// Shown where a test has no cell for a key or the cell has no percent.
const NO_VALUE = "—";

function Cell({ cellKey, cell }: { cellKey: string; cell: HeatCell | undefined }) {
  const { t, locale } = useI18n();
  const percent = cell ? wholePercentText(cell.percent, locale) : null;
  const { few, pending } = cellMarks(cell);
  return (
    <td
      className="vx-heat__cell"
      data-band={bandOf(cell?.percent ?? null)}
      data-testid={`heat-${cellKey}`}
    >
      {percent ?? NO_VALUE}
      {few ? (
        <>
          <sup aria-hidden="true">*</sup>
          <span className="vx-visually-hidden">{` (${t("desktop.heatmap.few")})`}</span>
        </>
      ) : null}
      {pending ? (
        <>
          <sup aria-hidden="true">†</sup>
          <span className="vx-visually-hidden">{` (${t("desktop.heatmap.pendingMarks")})`}</span>
        </>
      ) : null}
    </td>
  );
}

/** One heatmap table: tests down the side, chapters or outcomes across, the overall row last. */
export function HeatTableView<C extends HeatCell>({
  table,
  corner,
  label,
  testId,
}: {
  table: HeatTable<C>;
  corner: string;
  label: (key: string) => string;
  testId: string;
}) {
  const captionId = useId();
  return (
    // The table may be wider than the page: it scrolls inside its own card, reachable by
    // keyboard, with the row names kept in view.
    <div className="vx-card vx-heat__card">
      <div className="vx-heat__scroll" role="region" aria-labelledby={captionId} tabIndex={0}>
        <table className="vx-heat" data-testid={testId}>
          <caption id={captionId} className="vx-visually-hidden">
            {corner}
          </caption>
          <thead>
            <tr>
              <th scope="col">{corner}</th>
              {table.columns.map((key) => (
                <th key={key} scope="col">
                  {label(key)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.rows.map((row) => (
              <tr key={row.id ?? "overall"} data-overall={row.id === null ? "" : undefined}>
                <th scope="row">{row.title}</th>
                {table.columns.map((key) => (
                  <Cell key={key} cellKey={key} cell={row.cells.get(key)} />
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
