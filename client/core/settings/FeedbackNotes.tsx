import { useState } from "react";
import { formatDeviceTime } from "../i18n/dates";
import { useI18n } from "../i18n/I18nProvider";
import { Field } from "../ui/Field";
import { addNote, deleteNote, NOTE_MAX, notesText, readNotes } from "./feedback";
import type { FeedbackNote } from "./feedback";

export type ClipboardWriter = (text: string) => Promise<void>;

export function systemClipboard(text: string): Promise<void> {
  if (typeof navigator === "undefined" || !navigator.clipboard) {
    return Promise.reject(new Error("no clipboard"));
  }
  return navigator.clipboard.writeText(text);
}

export interface FeedbackNotesProps {
  clipboard?: ClipboardWriter;
  now?: () => number;
}

export function FeedbackNotes({ clipboard = systemClipboard, now = Date.now }: FeedbackNotesProps) {
  const { t } = useI18n();
  const [notes, setNotes] = useState<FeedbackNote[]>(() => readNotes());
  const [draft, setDraft] = useState("");
  const [copied, setCopied] = useState(false);

  const save = () => {
    const change = addNote(notes, draft, now());
    if (!change) return;
    setNotes(change.notes);
    setDraft("");
    setCopied(false);
  };

  const remove = (id: string) => {
    setNotes(deleteNote(notes, id).notes);
    setCopied(false);
  };

  const copy = async () => {
    setCopied(false);
    try {
      await clipboard(notesText(notes));
      setCopied(true);
    } catch {
      // A refused clipboard leaves the notes where they are; there is nothing to report.
    }
  };

  return (
    <section
      className="vx-card vx-stack-tight vx-feedback"
      data-testid="feedback-notes"
      aria-labelledby="vx-feedback-title"
    >
      <h2 id="vx-feedback-title">{t("feedback.title")}</h2>
      <p className="vx-muted vx-prose">{t("feedback.localOnly")}</p>
      <Field label={t("feedback.label")} id="vx-feedback-text">
        {(control) => (
          <textarea
            {...control}
            data-testid="feedback-text"
            rows={4}
            maxLength={NOTE_MAX}
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
          />
        )}
      </Field>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="feedback-save"
          disabled={draft.trim() === ""}
          onClick={save}
        >
          {t("feedback.save")}
        </button>
        {notes.length > 0 ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="feedback-copy"
            onClick={() => void copy()}
          >
            {t("feedback.copy")}
          </button>
        ) : null}
        <span role="status" className="vx-muted">
          {copied ? t("feedback.copied") : ""}
        </span>
      </div>
      {notes.length > 0 ? (
        <section className="vx-stack-tight" aria-labelledby="vx-feedback-saved">
          <h3 id="vx-feedback-saved">{t("feedback.saved")}</h3>
          <ul className="vx-feedback__list" data-testid="feedback-list">
            {notes.map((note) => (
              <li
                key={note.id}
                className="vx-feedback__note"
                data-testid={`feedback-note-${note.id}`}
              >
                <time className="vx-muted" dateTime={note.at}>
                  {formatDeviceTime(note.at)}
                </time>
                <p className="vx-feedback__text">{note.text}</p>
                <button
                  type="button"
                  className="vx-button vx-button--ghost"
                  onClick={() => remove(note.id)}
                >
                  {t("feedback.delete")}
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </section>
  );
}
