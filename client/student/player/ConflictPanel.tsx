import { useI18n } from "../../core/i18n/I18nProvider";
import { answerText } from "../../shared/model/review";
import type { Answer, Question } from "../../shared/model/types";
import type { ConflictSet } from "../sync/conflicts";

export interface ConflictPanelProps {
  conflicts: ConflictSet;
  questions: readonly Question[];
  disabled: boolean;
  resolving: boolean;
  failed: boolean;
  onResolve(choice: "device" | "server"): void;
}

const numbers = (indexes: readonly number[]) => indexes.map((i) => i + 1).join(", ");

export function ConflictPanel({
  conflicts,
  questions,
  disabled,
  resolving,
  failed,
  onResolve,
}: ConflictPanelProps) {
  const { t } = useI18n();
  const label = (v: boolean) => t(v ? "mobile.exam.true" : "mobile.exam.false");
  const shown = (index: number, answer: Answer) => {
    const question = questions[index];
    const text = question ? answerText(question.body, answer, label) : null;
    return text ?? t("practice.result.unanswered");
  };
  const marks = (list: readonly number[]) =>
    list.length > 0 ? numbers(list) : t("practice.result.unanswered");
  const involved = [
    ...new Set([
      ...conflicts.answers.map((c) => c.itemIndex),
      ...conflicts.selections.flatMap((s) => s.itemIndexes),
    ]),
  ].sort((a, b) => a - b);
  return (
    <section className="vx-notice vx-notice--warning vx-stack" data-testid="exam-conflicts">
      <h2 className="vx-notice-title">{t("exam.conflict.title")}</h2>
      <p>{t("exam.conflict.body", { questions: numbers(involved) })}</p>
      {conflicts.answers.map((c) => (
        <div key={`a${c.itemIndex}`} className="vx-stack-tight">
          <p lang="en">{questions[c.itemIndex]?.stem}</p>
          <p>{t("exam.conflict.device")}</p>
          <pre className="vx-player-pre" data-testid={`conflict-device-${c.itemIndex}`}>
            {shown(c.itemIndex, c.deviceAnswer)}
          </pre>
          <p>{t("exam.conflict.server")}</p>
          <pre className="vx-player-pre" data-testid={`conflict-server-${c.itemIndex}`}>
            {shown(c.itemIndex, c.serverAnswer)}
          </pre>
        </div>
      ))}
      {conflicts.selections.map((s) => (
        <div key={`s${s.sectionId}-${s.poolId ?? ""}`} className="vx-stack-tight">
          <p>{t("exam.conflict.device")}</p>
          <p>{t("exam.conflict.selection", { questions: marks(s.deviceMarked) })}</p>
          <p>{t("exam.conflict.server")}</p>
          <p>{t("exam.conflict.selection", { questions: marks(s.serverMarked) })}</p>
        </div>
      ))}
      {failed ? <p role="alert">{t("exam.conflict.error")}</p> : null}
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="conflict-keep-device"
          disabled={disabled || resolving}
          aria-busy={resolving || undefined}
          onClick={() => onResolve("device")}
        >
          {t("exam.conflict.keepDevice")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="conflict-use-server"
          disabled={disabled || resolving}
          onClick={() => onResolve("server")}
        >
          {t("exam.conflict.useServer")}
        </button>
      </div>
    </section>
  );
}
