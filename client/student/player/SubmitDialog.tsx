import { useId, useRef } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Dialog } from "../../core/ui/Dialog";
import { answeredCount, firstUnanswered, sectionSummary } from "../../shared/model/answers";
import type { Answer, AttemptItem, ChoiceGroup } from "../../shared/model/types";

export interface SubmitDialogProps {
  items: readonly AttemptItem[];
  answers: readonly Answer[];
  groups: readonly ChoiceGroup[];
  counted: readonly boolean[];
  flagged: readonly number[];
  rejected: readonly number[];
  busy: boolean;
  onSubmit(): void;
  onGoTo(index: number): void;
  onKeep(): void;
}

const numbers = (indexes: readonly number[]) => indexes.map((i) => i + 1).join(", ");

export function SubmitDialog(props: SubmitDialogProps) {
  const { t } = useI18n();
  const { items, answers, groups, counted, flagged, rejected } = props;
  const titleId = useId();
  const keep = useRef<HTMLButtonElement>(null);
  const sections = sectionSummary(items, answers);
  const unanswered = firstUnanswered(answers.slice(0, items.length));
  return (
    <Dialog
      testId="submit-confirm"
      role="alertdialog"
      labelledBy={titleId}
      onCancel={props.onKeep}
      initialFocus={keep}
    >
      <h2 id={titleId} className="vx-dialog-title">
        {t("player.finish.title")}
      </h2>
      <div className="vx-dialog-body vx-stack-tight">
        <p data-testid="finish-answered">
          {t("player.finish.answered", {
            answered: answeredCount(answers.slice(0, items.length)),
            total: items.length,
          })}
        </p>
        {sections.length >= 2 ? (
          <ul data-testid="finish-sections">
            {sections.map((s) => (
              <li key={s.sectionId}>
                {t("player.finish.section", {
                  section: s.sectionId,
                  answered: s.answered,
                  total: s.indexes.length,
                })}
              </li>
            ))}
          </ul>
        ) : null}
        {groups.length > 0 ? (
          <ul data-testid="finish-counted">
            {groups.map((g, n) => {
              const counting = g.itemIndexes.filter((i) => counted[i] === true);
              return (
                <li key={`${g.sectionId}-${g.poolId ?? n}`}>
                  {t("player.finish.counted", {
                    section: g.sectionId,
                    questions: counting.length > 0 ? numbers(counting) : t("desktop.tests.none"),
                  })}
                </li>
              );
            })}
          </ul>
        ) : null}
        {flagged.length > 0 ? (
          <p data-testid="finish-flagged">
            {t("player.finish.flagged", { questions: numbers(flagged) })}
          </p>
        ) : null}
        {rejected.length > 0 ? (
          <p className="vx-notice vx-notice--warning" data-testid="finish-refused">
            {t("player.finish.refused", { questions: numbers(rejected) })}
          </p>
        ) : null}
        <p>{t("player.finish.final")}</p>
      </div>
      <div className="vx-dialog-actions">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="submit-final"
          disabled={props.busy}
          aria-busy={props.busy || undefined}
          onClick={props.onSubmit}
        >
          {t("player.finish.submit")}
        </button>
        {unanswered >= 0 ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="first-unanswered"
            onClick={() => props.onGoTo(unanswered)}
          >
            {t("player.finish.goTo", { n: unanswered + 1 })}
          </button>
        ) : null}
        <button
          ref={keep}
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="keep-working"
          onClick={props.onKeep}
        >
          {t("player.finish.keep")}
        </button>
      </div>
    </Dialog>
  );
}
