import { useId } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ImportMapping, ImportRecord } from "../../core/service";
import { Field } from "../../core/ui/Field";
import { fieldName } from "./labels";

/** The teacher's copy of the column matching: every sheet's fields, and the sheets to read. */
export interface MappingDraft {
  sheets: ImportMapping["sheets"];
  chosen: string[];
}

/**
 * The copy to edit, from what the service holds. A sheet its matching leaves out was left out by
 * the teacher; it is offered again with no columns matched. With none named, every sheet is read.
 */
export function draftOf(record: ImportRecord): MappingDraft {
  const saved = structuredClone(record.mapping.sheets);
  const fields = Object.keys(Object.values(saved)[0] ?? {});
  const sheets: ImportMapping["sheets"] = {};
  for (const { sheet } of record.sheets)
    sheets[sheet] = saved[sheet] ?? Object.fromEntries(fields.map((f) => [f, ""]));
  const named = record.sheets.map((s) => s.sheet).filter((name) => saved[name] !== undefined);
  return { sheets, chosen: named.length > 0 ? named : record.sheets.map((s) => s.sheet) };
}

/** What "Confirm columns" sends: the matching of the chosen sheets only. */
export const mappingToSend = (draft: MappingDraft): ImportMapping => ({
  sheets: Object.fromEntries(draft.chosen.map((name) => [name, draft.sheets[name] ?? {}])),
});

/** The sheets to read, when the file has several, and the column matching of each chosen one. */
export function MappingCards({
  record,
  draft,
  busy,
  onChange,
}: {
  record: ImportRecord;
  draft: MappingDraft;
  busy: boolean;
  onChange(draft: MappingDraft): void;
}) {
  const { t } = useI18n();
  const id = useId();
  const choose = (name: string, read: boolean) =>
    onChange({
      ...draft,
      // Kept in the file's order, whatever order they were ticked in.
      chosen: record.sheets
        .map((s) => s.sheet)
        .filter((s) => (s === name ? read : draft.chosen.includes(s))),
    });

  return (
    <>
      {record.sheets.length > 1 ? (
        <fieldset className="vx-card vx-fieldset" data-testid="import-sheets" disabled={busy}>
          <legend>{t("desktop.teacher.imports.sheets")}</legend>
          <p className="vx-muted">{t("desktop.teacher.imports.sheetsHint")}</p>
          {record.sheets.map((sheet, index) => (
            <label key={sheet.sheet} className="vx-choice">
              <input
                type="checkbox"
                data-testid={`import-sheet-${index + 1}`}
                checked={draft.chosen.includes(sheet.sheet)}
                onChange={(event) => choose(sheet.sheet, event.target.checked)}
              />
              <span className="vx-authored">
                {sheet.rowCount === undefined
                  ? sheet.sheet
                  : t("desktop.teacher.imports.sheet", {
                      sheet: sheet.sheet,
                      count: sheet.rowCount,
                    })}
              </span>
            </label>
          ))}
          {draft.chosen.length === 0 ? (
            <p className="vx-notice vx-notice--warning" role="alert" data-testid="import-no-sheet">
              {t("desktop.teacher.imports.noSheet")}
            </p>
          ) : null}
        </fieldset>
      ) : null}
      {record.sheets
        .filter((sheet) => draft.chosen.includes(sheet.sheet))
        .map((sheet) => (
          <section
            key={sheet.sheet}
            className="vx-card vx-stack"
            data-testid={`mapping-${sheet.sheet}`}
            aria-labelledby={`${id}-sheet-${sheet.sheet}`}
          >
            <h2 id={`${id}-sheet-${sheet.sheet}`} className="vx-authored">
              {t("admin.imports.mapping", { sheet: sheet.sheet })}
            </h2>
            {sheet.headerRow !== undefined ? (
              <p className="vx-muted" data-testid={`header-row-${sheet.sheet}`}>
                {t("desktop.teacher.imports.headerRow", { row: sheet.headerRow })}
              </p>
            ) : null}
            <div className="vx-grid">
              {Object.keys(draft.sheets[sheet.sheet] ?? {}).map((field) => {
                const selectId = `${id}-${sheet.sheet}-${field}`;
                return (
                  <Field key={field} label={fieldName(field, t)} id={selectId}>
                    {(control) => (
                      <select
                        {...control}
                        data-testid={`map-${sheet.sheet}-${field}`}
                        value={draft.sheets[sheet.sheet]?.[field] ?? ""}
                        disabled={busy}
                        onChange={(event) =>
                          onChange({
                            ...draft,
                            sheets: {
                              ...draft.sheets,
                              [sheet.sheet]: {
                                ...draft.sheets[sheet.sheet],
                                [field]: event.target.value,
                              },
                            },
                          })
                        }
                      >
                        <option value="">{t("desktop.teacher.imports.noColumn")}</option>
                        {sheet.headers
                          .filter((h) => h !== "")
                          .map((h) => (
                            <option key={h} value={h}>
                              {h}
                            </option>
                          ))}
                      </select>
                    )}
                  </Field>
                );
              })}
            </div>
          </section>
        ))}
    </>
  );
}
