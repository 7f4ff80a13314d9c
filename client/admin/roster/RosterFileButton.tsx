import { useEffect, useId, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { RosterFileText, RosterSheet } from "./rosterFile";

/**
 * "Choose a file…": a .csv or .xlsx roster fills the text box, to be checked there. A workbook
 * with rows on several shown sheets offers them by name; the first fills the box until another
 * is chosen.
 */
export function RosterFileButton({
  disabled,
  onText,
}: {
  disabled: boolean;
  onText(text: string): void;
}) {
  const { t, text } = useI18n();
  const input = useRef<HTMLInputElement>(null);
  const [reading, setReading] = useState(false);
  const [outcome, setOutcome] = useState<
    | { kind: "read"; name: string; sheets: RosterSheet[]; sheet: string | null }
    | { kind: "problem"; problem: string }
    | null
  >(null);
  const group = useId();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const choose = async (file: File | undefined) => {
    if (!file) return;
    setReading(true);
    setOutcome(null);
    let read: RosterFileText;
    try {
      const { readRosterFile } = await import("./rosterFile");
      read = await readRosterFile(file);
    } catch {
      read = { ok: false, problem: "unreadable" };
    }
    if (!alive.current) return;
    setReading(false);
    if (read.ok) {
      onText(read.text);
      // A workbook of one sheet needs no sheet named; with more, the office is told which.
      const sheet = read.sheetsInFile > 1 ? (read.sheets[0]?.name ?? null) : null;
      setOutcome({ kind: "read", name: file.name, sheets: read.sheets, sheet });
    } else {
      setOutcome({ kind: "problem", problem: read.problem });
    }
  };

  return (
    <div className="vx-stack-tight">
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="import-file-choose"
          disabled={disabled || reading}
          aria-busy={reading || undefined}
          onClick={() => input.current?.click()}
        >
          {t("admin.roster.file.choose")}
        </button>
        <span className="vx-field-hint">{t("admin.roster.file.hint")}</span>
      </div>
      <input
        ref={input}
        type="file"
        hidden
        accept=".csv,.xlsx,text/csv,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
        data-testid="import-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // The same file chosen again is read again.
          event.target.value = "";
          void choose(file);
        }}
      />
      <div aria-live="polite">
        {outcome?.kind === "read" ? (
          <p className="vx-muted" data-testid="import-file-read">
            {outcome.sheet === null
              ? t("admin.roster.file.read", { name: outcome.name })
              : t("admin.roster.file.readSheet", { name: outcome.name, sheet: outcome.sheet })}
          </p>
        ) : null}
      </div>
      {outcome?.kind === "read" && outcome.sheets.length > 1 ? (
        <fieldset className="vx-fieldset" data-testid="import-sheets" disabled={disabled}>
          <legend>{t("admin.roster.file.sheets")}</legend>
          {outcome.sheets.map((sheet, index) => (
            <label key={sheet.name} className="vx-choice">
              <input
                type="radio"
                name={group}
                value={sheet.name}
                data-testid={`import-sheet-${index + 1}`}
                checked={outcome.sheet === sheet.name}
                onChange={() => {
                  setOutcome({ ...outcome, sheet: sheet.name });
                  onText(sheet.text);
                }}
              />
              <span className="vx-authored">
                {t("admin.roster.file.sheet", { sheet: sheet.name, count: sheet.rows })}
              </span>
            </label>
          ))}
        </fieldset>
      ) : null}
      {outcome?.kind === "problem" ? (
        <p className="vx-notice vx-notice--warning" role="alert" data-testid="import-file-problem">
          {text(`admin.roster.file.${outcome.problem}`)}
        </p>
      ) : null}
    </div>
  );
}
