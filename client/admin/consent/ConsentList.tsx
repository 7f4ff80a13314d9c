import { useId } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { consentActions, type LedgerStudent } from "./consentForm";

export type ConsentFormKind = "record" | "withdraw";

const TONE: Record<LedgerStudent["state"], "success" | "warning"> = {
  pending: "warning",
  recorded: "success",
  accepted: "success",
  acceptance_required: "warning",
};

export function ConsentList({
  students,
  noticeInForce,
  formOpen,
  onOpen,
}: {
  students: readonly LedgerStudent[];
  noticeInForce: boolean;
  /** While a form is open, no other can be opened. */
  formOpen: boolean;
  onOpen(kind: ConsentFormKind, student: LedgerStudent): void;
}) {
  const { t, text } = useI18n();
  const listId = useId();

  return (
    <>
      <h2 id={listId} className="vx-visually-hidden">
        {t("admin.consent.list")}
      </h2>
      <ul className="vx-card vx-admin-list" aria-labelledby={listId} data-testid="consent-list">
        {students.map((student) => {
          const actions = consentActions(student, noticeInForce);
          // The buttons keep their visible words as their names (in both languages);
          // the student's name tells the rows apart.
          const nameId = `${listId}-${student.membershipId}`;
          return (
            <li
              key={student.membershipId}
              className="vx-admin-row"
              data-testid={`consent-${student.membershipId}`}
            >
              <div className="vx-admin-row__who">
                <span className="vx-admin-row__name" id={nameId}>
                  {student.displayName}
                </span>
                {student.detail?.guardianName ? (
                  <span className="vx-admin-row__meta">
                    {t("admin.consent.guardian")}: {student.detail.guardianName}
                    {student.detail.guardianMobileMasked
                      ? ` · ${student.detail.guardianMobileMasked}`
                      : null}
                  </span>
                ) : null}
              </div>
              <div className="vx-cluster">
                <span className="vx-chip" data-tone={TONE[student.state] ?? "neutral"}>
                  {text(`admin.consent.state.${student.state}`)}
                </span>
                {actions.record ? (
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    aria-describedby={nameId}
                    disabled={formOpen}
                    onClick={() => onOpen("record", student)}
                  >
                    {t("admin.consent.record")}
                  </button>
                ) : null}
                {actions.withdraw ? (
                  <button
                    type="button"
                    className="vx-button vx-button--danger"
                    aria-describedby={nameId}
                    disabled={formOpen}
                    onClick={() => onOpen("withdraw", student)}
                  >
                    {t("admin.consent.withdraw")}
                  </button>
                ) : null}
              </div>
            </li>
          );
        })}
      </ul>
    </>
  );
}
