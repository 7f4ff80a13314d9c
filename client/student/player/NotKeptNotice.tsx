import { useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ClipboardWriter } from "../../core/settings";
import { systemClipboard } from "../../core/settings";
import { answerText } from "../../shared/model/review";
import type { NotKeptAnswer } from "../sync/paperMap";

export interface NotKeptNoticeProps {
  notKept: readonly NotKeptAnswer[];
  onDone(): void;
  clipboard?: ClipboardWriter;
}

// Answers whose question the paper no longer has: they are not saved anywhere, so the student
// sees each one, can copy its text, and says when they are done with them.
export function NotKeptNotice({
  notKept,
  onDone,
  clipboard = systemClipboard,
}: NotKeptNoticeProps) {
  const { t } = useI18n();
  const [copied, setCopied] = useState<number | null>(null);
  const label = (v: boolean) => t(v ? "mobile.exam.true" : "mobile.exam.false");
  const textOf = ({ question, answer }: NotKeptAnswer): string | null => {
    if (question) return answerText(question.body, answer, label);
    if (answer?.kind === "text") return answer.text.trim() === "" ? null : answer.text;
    return answer?.kind === "boolean" ? label(answer.value) : null;
  };
  const copy = async (k: number, text: string) => {
    try {
      await clipboard(text);
      setCopied(k);
    } catch {
      // A refused clipboard leaves the text on screen to select by hand.
    }
  };
  return (
    <section className="vx-notice vx-notice--warning vx-stack" data-testid="exam-not-kept">
      <h2 className="vx-notice-title">{t("exam.notKept.title")}</h2>
      <p>{t("exam.notKept.body")}</p>
      {notKept.map((entry, k) => {
        const text = textOf(entry);
        return (
          <div key={k} className="vx-stack-tight">
            <p>
              {entry.itemIndex === null
                ? t("exam.notKept.removed")
                : t("exam.notKept.changed", { number: entry.itemIndex + 1 })}
            </p>
            {entry.question ? <p lang="en">{entry.question.stem}</p> : null}
            {text === null ? null : (
              <>
                <pre className="vx-player-pre" data-testid={`not-kept-${k}`}>
                  {text}
                </pre>
                <div className="vx-cluster">
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid={`not-kept-copy-${k}`}
                    onClick={() => void copy(k, text)}
                  >
                    {t("exam.notKept.copy")}
                  </button>
                  {copied === k ? <span role="status">{t("exam.notKept.copied")}</span> : null}
                </div>
              </>
            )}
          </div>
        );
      })}
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="not-kept-done"
          onClick={onDone}
        >
          {t("exam.notKept.done")}
        </button>
      </div>
    </section>
  );
}
