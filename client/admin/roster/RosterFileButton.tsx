import { useEffect, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { RosterFileText } from "./rosterFile";

/** "Choose a file…": a .csv or .xlsx roster fills the text box, to be checked there. */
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
    { kind: "read"; name: string } | { kind: "problem"; problem: string } | null
  >(null);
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
      setOutcome({ kind: "read", name: file.name });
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
            {t("admin.roster.file.read", { name: outcome.name })}
          </p>
        ) : null}
      </div>
      {outcome?.kind === "problem" ? (
        <p className="vx-notice vx-notice--warning" role="alert" data-testid="import-file-problem">
          {text(`admin.roster.file.${outcome.problem}`)}
        </p>
      ) : null}
    </div>
  );
}
