import { useId, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { ImportRow, RowResolution } from "../../core/service";
import { ToneChip } from "../ui/ToneChip";
import { rowChoices } from "./importState";
import { fieldName, statusTone } from "./labels";

const ROWS_PER_PAGE = 200;

/** The import's rows, a page at a time, each with the choices it still offers. */
export function ImportRows({
  rows,
  decide,
  busy,
  resolve,
}: {
  rows: ImportRow[];
  decide: boolean;
  busy: boolean;
  resolve(row: ImportRow, resolution: RowResolution): void;
}) {
  const { t } = useI18n();
  const id = useId();
  const [pages, setPages] = useState(1);
  return (
    <section className="vx-stack" aria-labelledby={`${id}-rows`}>
      <h2 id={`${id}-rows`}>{t("admin.imports.rows")}</h2>
      <ul className="vx-list" data-testid="import-rows" aria-labelledby={`${id}-rows`}>
        {rows.slice(0, pages * ROWS_PER_PAGE).map((row) => (
          <RowItem
            key={row.id}
            row={row}
            decide={decide}
            busy={busy}
            resolve={(r) => resolve(row, r)}
          />
        ))}
      </ul>
      {rows.length > pages * ROWS_PER_PAGE ? (
        <button
          type="button"
          className="vx-button vx-button--secondary"
          onClick={() => setPages((n) => n + 1)}
        >
          {t("desktop.teacher.questions.more")}
        </button>
      ) : null}
    </section>
  );
}

function RowItem({
  row,
  decide,
  busy,
  resolve,
}: {
  row: ImportRow;
  decide: boolean;
  busy: boolean;
  resolve(resolution: RowResolution): void;
}) {
  const { t, errorText } = useI18n();
  const id = useId();
  const title = row.content?.stem || row.externalId || row.ref;
  const issues = [
    ...(row.issues ?? []).map((i) =>
      t("desktop.teacher.imports.rowIssue", {
        field: fieldName(i.field, t),
        problem: errorText(i.code),
      }),
    ),
    ...(row.sameAsRef ? [t("desktop.teacher.imports.sameAs", { ref: row.sameAsRef })] : []),
  ].join("; ");
  const tag: MessageKey = row.outcome
    ? `admin.imports.outcome.${row.outcome}`
    : `admin.imports.resolution.${row.resolution}`;
  const choices = decide ? rowChoices(row) : [];
  return (
    <li className="vx-list-row" data-testid={`import-row-${row.id}`}>
      <span className="vx-list-row__main">
        <span className="vx-list-row__title vx-clamp-2">{title}</span>
        <span className="vx-muted vx-authored">{issues || row.ref}</span>
      </span>
      <span className="vx-cluster">
        <ToneChip tone={statusTone[row.status] ?? "neutral"}>
          {t(`admin.imports.status.${row.status}`)}
        </ToneChip>
        <span className="vx-chip" data-testid={`import-row-${row.id}-decision`}>
          {row.resolution === "pending" && !row.outcome ? <span aria-hidden="true">⚑ </span> : null}
          {t(tag)}
        </span>
      </span>
      {choices.length > 0 ? (
        <div
          className="vx-cluster"
          role="group"
          aria-labelledby={`${id}-label`}
          data-testid={`resolve-${row.id}`}
        >
          <span id={`${id}-label`} className="vx-visually-hidden">
            {t("admin.imports.resolveRow", { row: row.externalId ?? row.ref })}
          </span>
          {choices.map((choice) => (
            <button
              key={choice}
              type="button"
              className="vx-button vx-button--secondary"
              data-testid={`resolve-${row.id}-${choice}`}
              disabled={busy}
              onClick={() => resolve(choice)}
            >
              {t(`admin.imports.resolution.${choice}`)}
            </button>
          ))}
        </div>
      ) : null}
    </li>
  );
}
