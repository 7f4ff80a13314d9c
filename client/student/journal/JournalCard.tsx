import { useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { MessageKey } from "../../core/i18n/catalog";
import type { JournalEntryStatus } from "../../core/service/catalogue/student";
import { ok } from "../../core/result";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { sopLabel, unmetText } from "../../shared/journal/reference";
import { exportJournal } from "./exportJournal";
import type { JournalDeps } from "./journalDeps";
import {
  canSend,
  canWrite,
  characters,
  COUNT_FROM,
  currentEntries,
  expectedVersion,
  isSignedOff,
  MAX_EVIDENCE,
  openSops,
  selectedSop,
  shownText,
  type EditorMemory,
  type Journal,
} from "./model";
import "./journal.css";

const STATUS_KEY: Record<JournalEntryStatus, MessageKey> = {
  accepted: "mobile.journals.status.accepted",
  pending: "mobile.journals.status.pending",
  changes_requested: "mobile.journals.status.changes_requested",
};

export interface JournalCardProps {
  journal: Journal;
  deps: JournalDeps;
  memory: EditorMemory;
  remember(change: (m: EditorMemory) => EditorMemory): void;
  reread(): Promise<void>;
}

export function JournalCard({ journal, deps, memory, remember, reread }: JournalCardProps) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [doing, setDoing] = useState<"save" | "export" | null>(null);
  const [savedAs, setSavedAs] = useState<string | null>(null);

  const sop = selectedSop(journal, memory.picked);
  const current = sop ? currentEntries(journal).get(sop.sopKey) : undefined;
  const open = openSops(journal);
  const writable = canWrite(journal, sop);
  const text = shownText(journal, sop, memory);
  const used = characters(text);
  const busy = runner.busy;
  const signedOff = isSignedOff(journal);

  const save = async () => {
    if (!sop || !writable || !canSend(text)) return;
    setDoing("save");
    setSavedAs(null);
    const outcome = await runner.run(async () => {
      const sent = await deps.api.student.submitJournalEntry(deps.schoolId, journal.classroomId, {
        trackKey: sop.trackKey,
        sopKey: sop.sopKey,
        evidence: text,
        expectedVersion: expectedVersion(journal, sop),
        practicalAssignmentId: null,
      });
      if (sent.ok) {
        remember((m) => {
          const drafts = { ...m.drafts };
          delete drafts[sop.sopKey];
          return { ...m, drafts };
        });
      }
      // Whatever happened, show the journal as the service now has it; the draft stays on a
      // refusal, so nothing typed is lost.
      await reread();
      return sent.ok ? ok(null) : sent;
    });
    if (outcome !== null) setDoing(null);
  };

  const download = async () => {
    setDoing("export");
    setSavedAs(null);
    const outcome = await runner.run(() => exportJournal(deps, journal.classroomId));
    if (outcome === null) return;
    setDoing(null);
    if (outcome.ok && outcome.value.saved) setSavedAs(outcome.value.name);
  };

  return (
    <article className="vx-card vx-stack" data-testid={`journal-${journal.classroomId}`}>
      {journal.standard === 11 || journal.standard === 12 ? (
        <h2 className="vx-journal-title">
          {t("journal.heading", { level: journal.standard === 11 ? "XI" : "XII" })}
        </h2>
      ) : null}
      <p data-testid="journal-progress">
        {t("journal.progress", { total: journal.completeness.total, pending: journal.pending })}
      </p>
      {journal.completeness.met ? (
        <p className="vx-notice vx-notice--success">{t("journal.complete")}</p>
      ) : (
        <p className="vx-notice vx-notice--warning" data-testid="student-journal-unmet">
          {t("journal.unmet", {
            list: journal.completeness.unmet.map((code) => unmetText(code, t)).join(", "),
          })}
        </p>
      )}
      {signedOff ? (
        <p>
          <span className="vx-chip" data-status="signed">
            {t("mobile.journals.signed")}
          </span>
        </p>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      {savedAs !== null ? (
        <p className="vx-notice vx-notice--success" role="status">
          {t("journal.exported", { name: savedAs })}
        </p>
      ) : null}

      {journal.entries.length > 0 ? (
        <ul className="vx-journal-entries">
          {journal.entries.map((entry) => (
            <li key={entry.id} data-testid={`journal-entry-${entry.id}`}>
              <button
                type="button"
                className="vx-journal-link"
                disabled={busy || signedOff || entry.status === "accepted"}
                aria-pressed={sop?.sopKey === entry.sopKey}
                onClick={() => remember((m) => ({ ...m, picked: entry.sopKey }))}
              >
                {sopLabel(entry.sopKey)}
              </button>
              {" — "}
              {t(STATUS_KEY[entry.status], { reason: entry.reviewReason ?? "" })}
            </li>
          ))}
        </ul>
      ) : null}

      {sop && current ? (
        <section className="vx-journal-current vx-stack-tight" data-testid="journal-current">
          <h3 className="vx-journal-current__title">
            {sopLabel(current.sopKey)}{" "}
            <span className="vx-muted">{t("journal.version", { n: current.version })}</span>
          </h3>
          <pre className="vx-journal-evidence">{current.evidence}</pre>
          {current.reviewReason ? (
            <p>{t("journal.reason", { reason: current.reviewReason })}</p>
          ) : null}
        </section>
      ) : null}

      {!signedOff && sop && open.length > 0 ? (
        <div className="vx-stack-tight">
          <Field label={t("mobile.journals.newEntry", { sop: sopLabel(sop.sopKey) })}>
            {(control) => (
              <select
                {...control}
                data-testid="journal-sop"
                value={sop.sopKey}
                disabled={busy}
                onChange={(event) => {
                  const picked = event.target.value;
                  remember((m) => ({ ...m, picked }));
                }}
              >
                {open.map((s) => (
                  <option key={s.sopKey} value={s.sopKey}>
                    {sopLabel(s.sopKey)}
                  </option>
                ))}
              </select>
            )}
          </Field>
          {writable ? (
            <>
              <Field
                label={t("journal.evidence")}
                count={{ used, max: MAX_EVIDENCE, from: COUNT_FROM }}
              >
                {(control) => (
                  <textarea
                    {...control}
                    data-testid="journal-evidence"
                    rows={5}
                    value={text}
                    disabled={busy}
                    onChange={(event) => {
                      const value = event.target.value;
                      remember((m) => ({ ...m, drafts: { ...m.drafts, [sop.sopKey]: value } }));
                    }}
                  />
                )}
              </Field>
              <div>
                <button
                  type="button"
                  className="vx-button vx-button--primary"
                  data-testid="journal-save"
                  disabled={busy || !canSend(text)}
                  aria-busy={doing === "save" || undefined}
                  onClick={() => void save()}
                >
                  {t("mobile.common.save")}
                </button>
              </div>
            </>
          ) : null}
        </div>
      ) : null}

      <div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={`journal-export-${journal.classroomId}`}
          disabled={busy}
          aria-busy={doing === "export" || undefined}
          onClick={() => void download()}
        >
          {t("journal.export")}
        </button>
      </div>
    </article>
  );
}
