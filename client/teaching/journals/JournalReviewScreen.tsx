import {
  JOURNAL_CHANGES_REASON_MIN,
  JOURNAL_REASON_MAX,
} from "../../core/service/catalogue/limits";
import { useId, useState } from "react";
import { useApi } from "../../core/service/useApi";
import { hasCapability, useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Result } from "../../core/result";
import type { JournalEntry } from "../../core/service/catalogue/student";
import type { JournalDecision, MemberJournal } from "../../core/service/catalogue/teacher";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { Field } from "../../core/ui/Field";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner, type ActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { sopLabel, unmetText } from "../../shared/journal/reference";

type Calls = {
  teacher: "journal" | "reviewJournalEntry";
  teacherRecords: "reopenJournal" | "signOffJournal";
};

// A request for changes is a note to the student; a stray key press is not one.

export function mayRequestChanges(reason: string): boolean {
  const text = reason.trim();
  return text.length >= JOURNAL_CHANGES_REASON_MIN && text.length <= JOURNAL_REASON_MAX;
}

/** One student's journal (`studentJournal` with `classroomId` and `membershipId`). */
export function JournalReviewScreen({ route, navigate, parent }: ScreenPropsOf<"studentJournal">) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { classroomId, membershipId } = route.params;
  const journal = useScreenRead(
    () => api.teacher.journal(member.schoolId, classroomId, membershipId),
    [api, member.schoolId, classroomId, membershipId],
  );
  const runner = useActionRunner();
  const act: Act = async (action) => {
    const result = await runner.run(action);
    if (result?.ok) journal.reload();
    return result?.ok ?? false;
  };

  return (
    <section className="vx-page vx-stack" data-testid="journal-review">
      <h1>{t("desktop.teacher.journal.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.journal.lead")}</p>
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.practicals.back")}
        </button>
      </div>
      <ActionErrorNotice error={runner.error} />
      <ScreenReadView state={journal.state} reload={journal.reload}>
        {(value) =>
          value.entries.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.journal.empty")}</p>
          ) : (
            <>
              {hasCapability(member, "grades.release") ? (
                <SignoffCard journal={value} runner={runner} act={act} />
              ) : null}
              <ul className="vx-list">
                {value.entries.map((entry) => (
                  <EntryCard key={entry.id} entry={entry} runner={runner} act={act} />
                ))}
              </ul>
            </>
          )
        }
      </ScreenReadView>
    </section>
  );
}

// Runs one review action; true once the service took it and the journal is being read again.
type Act = <T>(action: () => Promise<Result<T>>) => Promise<boolean>;

function EntryCard({
  entry,
  runner,
  act,
}: {
  entry: JournalEntry;
  runner: ActionRunner;
  act: Act;
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const ids = useId();
  const [reason, setReason] = useState("");
  const review = async (decision: JournalDecision) => {
    const done = await act(() =>
      api.teacher.reviewJournalEntry(
        member.schoolId,
        entry.id,
        decision,
        decision === "accepted" ? null : reason.trim(),
      ),
    );
    if (done) setReason("");
  };
  return (
    <li className="vx-card vx-stack-tight" data-testid={`entry-${entry.id}`}>
      <h2 className="vx-list-row__title">{sopLabel(entry.sopKey)}</h2>
      <p>{t(`mobile.journals.status.${entry.status}`, { reason: entry.reviewReason ?? "" })}</p>
      <pre
        className="vx-code-block vx-answer-text"
        lang={/[\u0900-\u097f]/.test(entry.evidence) ? "mr" : "en"}
      >
        {entry.evidence}
      </pre>
      {entry.status === "pending" ? (
        <>
          <Field
            label={t("mobile.teacher.journal.reason")}
            id={`${ids}-reason`}
            hint={t("desktop.teacher.journal.reasonHint")}
          >
            {(control) => (
              <textarea
                {...control}
                rows={2}
                maxLength={JOURNAL_REASON_MAX}
                data-testid={`entry-reason-${entry.id}`}
                value={reason}
                disabled={runner.busy}
                onChange={(e) => setReason(e.target.value)}
              />
            )}
          </Field>
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid={`accept-${entry.id}`}
              disabled={runner.busy}
              onClick={() => void review("accepted")}
            >
              {t("desktop.teacher.journal.accept")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid={`changes-${entry.id}`}
              disabled={runner.busy || !mayRequestChanges(reason)}
              onClick={() => void review("changes_requested")}
            >
              {t("desktop.teacher.journal.requestChanges")}
            </button>
          </div>
        </>
      ) : null}
    </li>
  );
}

function SignoffCard({
  journal,
  runner,
  act,
}: {
  journal: MemberJournal;
  runner: ActionRunner;
  act: Act;
}) {
  const { t, formatDateTime } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const ids = useId();
  const [reason, setReason] = useState("");
  const [asking, setAsking] = useState(false);
  const signoff = journal.signoff;
  const signed = signoff?.state === "signed";
  const gate = journal.pending === 0 && journal.completeness.met;

  const signOff = async () => {
    await act(() =>
      api.teacherRecords.signOffJournal(member.schoolId, journal.classroomId, journal.membershipId),
    );
    setAsking(false);
  };
  const reopen = async () => {
    if (!signoff || reason.trim() === "") return;
    const done = await act(() =>
      api.teacherRecords.reopenJournal(
        member.schoolId,
        journal.classroomId,
        signoff.id,
        reason.trim(),
      ),
    );
    if (done) setReason("");
  };

  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="journal-signoff"
      aria-labelledby={`${ids}-title`}
    >
      <h2 id={`${ids}-title`} className="vx-list-row__title">
        {t("mobile.teacher.journal.completeness", {
          total: journal.completeness.total,
          pending: journal.pending,
        })}
      </h2>
      {signed ? (
        <>
          <p>{t("mobile.teacher.journal.signedAt", { when: formatDateTime(signoff.signedAt) })}</p>
          <Field
            label={t("desktop.teacher.journal.reopenReason")}
            id={`${ids}-reopen`}
            hint={t("desktop.teacher.journal.reopenHint")}
          >
            {(control) => (
              <textarea
                {...control}
                rows={2}
                maxLength={JOURNAL_REASON_MAX}
                data-testid="reopen-reason"
                value={reason}
                disabled={runner.busy}
                onChange={(e) => setReason(e.target.value)}
              />
            )}
          </Field>
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="reopen-journal"
              disabled={runner.busy || reason.trim() === ""}
              onClick={() => void reopen()}
            >
              {t("desktop.teacher.journal.reopen")}
            </button>
          </div>
        </>
      ) : (
        <>
          <p>{t("mobile.teacher.journal.signOffLabel")}</p>
          {journal.completeness.unmet.length > 0 ? (
            <p className="vx-notice vx-notice--warning" data-testid="journal-unmet">
              {t("mobile.teacher.journal.unmet", {
                items: journal.completeness.unmet.map((code) => unmetText(code, t)).join(", "),
              })}
            </p>
          ) : null}
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="sign-off-journal"
              disabled={runner.busy || !gate}
              onClick={() => setAsking(true)}
            >
              {t("desktop.teacher.journal.signOff")}
            </button>
            {journal.pending > 0 ? (
              <p className="vx-muted">{t("desktop.teacher.journal.waitingFirst")}</p>
            ) : null}
          </div>
          {asking ? (
            <ConfirmDialog
              testId="sign-off-confirm"
              title={t("mobile.teacher.journal.signOffConfirmTitle")}
              body={t("desktop.teacher.journal.signOffConfirmBody")}
              confirmLabel={t("desktop.teacher.journal.signOff")}
              busy={runner.busy}
              onConfirm={() => void signOff()}
              onCancel={() => setAsking(false)}
            />
          ) : null}
        </>
      )}
    </section>
  );
}
