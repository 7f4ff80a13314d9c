import { useId, useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { ok } from "../../core/result";
import type { Assignment } from "../../core/service/catalogue/records";
import type {
  AdjustmentReason,
  AttemptLedger,
  LedgerAttempt,
  VoidReason,
} from "../../core/service/catalogue/teacherResults";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { FIRST_CARDS, useGrowingList } from "../../core/ui/useGrowingList";
import { useScreenRead } from "../../core/ui/useScreenRead";
import {
  attemptsLeft,
  EXTENSION,
  extensionMinutes,
  mayGrantRetake,
  mayVoid,
  type LedgerRow,
} from "./ledger";

const ADJUSTMENT_REASONS: readonly AdjustmentReason[] = [
  "technical_issue",
  "approved_accommodation",
  "school_event",
  "other",
];
const VOID_REASONS: readonly VoidReason[] = [
  "technical_issue",
  "administrative_error",
  "integrity_concern",
  "other",
];

type Panel =
  | { kind: "closed" }
  | { kind: "extend" }
  | { kind: "retake" }
  | { kind: "void"; attemptId: string };

/** Student names for the ledger: the grading queue has them; a class's roster is the fallback. */
function useNames(assignmentId: string, classroomId: string | null): Map<string, string> {
  const { api } = useAppDeps();
  const member = useMember();
  const read = useScreenRead(async () => {
    const names = new Map<string, string>();
    const queue = await api.teacher.gradingQueue(member.schoolId, assignmentId);
    if (queue.ok) for (const r of queue.value.rows) names.set(r.membershipId, r.displayName);
    if (names.size === 0 && classroomId) {
      const roster = await api.teacherRoster.students(member.schoolId, classroomId);
      if (roster.ok) for (const s of roster.value) names.set(s.membershipId, s.displayName);
    }
    return ok(names);
  }, [api, member.schoolId, assignmentId, classroomId]);
  return read.state.kind === "ready" ? read.state.value : new Map();
}

/** The attempt ledger route (`ledger` with `assignmentId`). */
export function LedgerScreen({ route, navigate, parent }: ScreenPropsOf<"ledger">) {
  const { t } = useI18n();
  const { api } = useAppDeps();
  const member = useMember();
  const { assignmentId } = route.params;
  const list = useScreenRead(
    () => api.teacher.assignments(member.schoolId),
    [api, member.schoolId],
  );
  const ledger = useScreenRead(
    () => api.teacherResults.attemptLedger(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  const assignment =
    list.state.kind === "ready"
      ? (list.state.value.find((a) => a.id === assignmentId) ?? null)
      : null;
  const names = useNames(assignmentId, assignment?.classroomId ?? null);
  const reloadBoth = () => {
    list.reload();
    ledger.reload();
  };

  return (
    <section className="vx-page vx-stack" data-testid="test-ledger">
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.ledger.back")}
        </button>
      </div>
      <h1>{t("desktop.teacher.ledger.title")}</h1>
      <p className="vx-muted">{assignment?.title || t("desktop.teacher.ledger.lead")}</p>
      <ScreenReadView state={ledger.state} reload={ledger.reload}>
        {(value) =>
          value.rows.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.ledger.empty")}</p>
          ) : (
            <LedgerCards
              ledger={value}
              names={names}
              assignment={assignment}
              onChanged={reloadBoth}
            />
          )
        }
      </ScreenReadView>
    </section>
  );
}

function LedgerCards({
  ledger,
  names,
  assignment,
  onChanged,
}: {
  ledger: AttemptLedger;
  names: Map<string, string>;
  assignment: Assignment | null;
  onChanged(): void;
}) {
  const rows = useGrowingList(ledger.rows, ledger.assignmentId, FIRST_CARDS);
  return (
    <ul className="vx-list">
      {rows.map((row) => (
        <LedgerCard
          key={row.membershipId}
          ledger={ledger}
          row={row}
          name={names.get(row.membershipId) ?? row.membershipId}
          assignment={assignment}
          onChanged={onChanged}
        />
      ))}
    </ul>
  );
}

function LedgerCard({
  ledger,
  row,
  name,
  assignment,
  onChanged,
}: {
  ledger: AttemptLedger;
  row: LedgerRow;
  name: string;
  assignment: Assignment | null;
  onChanged(): void;
}) {
  const { t, formatDateTime } = useI18n();
  const { api } = useAppDeps();
  const member = useMember();
  const runner = useActionRunner();
  const [panel, setPanel] = useState<Panel>({ kind: "closed" });
  const [reason, setReason] = useState("");
  const [minutes, setMinutes] = useState("");
  const ids = useId();
  const id = row.membershipId;
  const extension =
    assignment?.recipients.find((r) => r.membershipId === id)?.extensionMinutes ?? 0;
  const left = attemptsLeft(row);

  const open = (next: Panel) => {
    if (runner.busy) return;
    runner.clearError();
    setReason("");
    if (next.kind === "extend") setMinutes(String(extension > 0 ? extension : EXTENSION.initial));
    setPanel(next);
  };
  const close = () => {
    if (runner.busy) return;
    runner.clearError();
    setReason("");
    setPanel({ kind: "closed" });
  };
  const done = (succeeded: boolean) => {
    if (!succeeded) return;
    setReason("");
    setPanel({ kind: "closed" });
    onChanged();
  };

  const extend = async () => {
    const value = extensionMinutes(minutes);
    // The assignment's revision guards the extension; without the list it is not known yet.
    if (value === null || reason === "" || !assignment) return;
    const res = await runner.run(() =>
      api.teacherResults.extendRecipient(member.schoolId, ledger.assignmentId, {
        expectedRevision: assignment.revision,
        membershipId: id,
        extensionMinutes: value,
        reason: reason as AdjustmentReason,
      }),
    );
    done(res?.ok ?? false);
  };
  const retake = async () => {
    if (reason === "") return;
    const res = await runner.run(() =>
      api.teacherResults.grantRetake(member.schoolId, ledger.assignmentId, {
        expectedRevision: ledger.revision,
        membershipId: id,
        reason: reason as AdjustmentReason,
      }),
    );
    done(res?.ok ?? false);
  };
  const voidIt = async (attemptId: string) => {
    if (reason === "") return;
    const res = await runner.run(() =>
      api.teacherResults.voidAttempt(
        member.schoolId,
        ledger.assignmentId,
        attemptId,
        reason as VoidReason,
      ),
    );
    done(res?.ok ?? false);
  };

  const reasonSelect = (
    reasons: readonly string[],
    labelKey: "reason" | "voidWhy",
    testId: string,
  ) => (
    <Field
      label={t(
        labelKey === "reason" ? "desktop.teacher.ledger.reason" : "desktop.teacher.ledger.voidWhy",
      )}
      id={`${ids}-reason`}
    >
      {(control) => (
        <select
          {...control}
          data-testid={testId}
          value={reason}
          disabled={runner.busy}
          onChange={(e) => setReason(e.target.value)}
        >
          <option value="">{t("desktop.teacher.ledger.chooseReason")}</option>
          {reasons.map((r) => (
            <option key={r} value={r}>
              {labelKey === "reason"
                ? t(`desktop.teacher.ledger.reason.${r as AdjustmentReason}`)
                : t(`desktop.teacher.ledger.voidReason.${r as VoidReason}`)}
            </option>
          ))}
        </select>
      )}
    </Field>
  );

  const attemptLine = (a: LedgerAttempt) => (
    <li key={a.attemptId} className="vx-cluster" data-testid={`attempt-${a.attemptId}`}>
      <span>{t("desktop.teacher.ledger.attempt", { ordinal: a.ordinal })}</span>
      <span className="vx-muted">{formatDateTime(a.startedAt)}</span>
      <span>{t(`desktop.teacher.ledger.state.${a.state}`)}</span>
      {a.validity === "void" ? (
        <span className="vx-chip" data-tone="danger">
          {t("desktop.teacher.ledger.voided", {
            reason: t(`desktop.teacher.ledger.voidReason.${a.voidReason ?? "other"}`),
          })}
        </span>
      ) : null}
      {mayVoid(a) ? (
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={`void-${a.attemptId}`}
          disabled={runner.busy}
          onClick={() => open({ kind: "void", attemptId: a.attemptId })}
        >
          {t("desktop.teacher.ledger.void")}
        </button>
      ) : null}
    </li>
  );

  const minutesValid = extensionMinutes(minutes) !== null;

  return (
    <li className="vx-card vx-stack-tight" data-testid={`ledger-${id}`}>
      <div className="vx-cluster">
        <h2 className="vx-list-row__title">{name}</h2>
        {extension > 0 ? (
          <span className="vx-chip" data-tone="info">
            {t("mobile.teacher.ledger.extended", { minutes: extension })}
          </span>
        ) : null}
      </div>
      <p className="vx-muted">
        {t("mobile.teacher.ledger.left", {
          left,
          limit: row.attemptLimit,
          grants: row.retakeGrants,
        })}
      </p>
      {row.attempts.length > 0 ? (
        <ul className="vx-list">{row.attempts.map(attemptLine)}</ul>
      ) : null}
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid={`extend-${id}`}
          disabled={runner.busy}
          onClick={() => open({ kind: "extend" })}
        >
          {t("desktop.teacher.ledger.extend")}
        </button>
        {mayGrantRetake(row) ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid={`retake-${id}`}
            disabled={runner.busy}
            onClick={() => open({ kind: "retake" })}
          >
            {t("desktop.teacher.ledger.retake")}
          </button>
        ) : null}
      </div>
      {panel.kind === "extend" || panel.kind === "retake" ? (
        <div className="vx-panel vx-stack-tight">
          {panel.kind === "extend" ? (
            <Field
              label={t("desktop.teacher.ledger.minutes")}
              id={`${ids}-minutes`}
              invalid={!minutesValid}
              hint={t("mobile.teacher.ledger.extendNote")}
            >
              {(control) => (
                <input
                  {...control}
                  inputMode="numeric"
                  data-testid={`extend-minutes-${id}`}
                  value={minutes}
                  disabled={runner.busy}
                  onChange={(e) => setMinutes(e.target.value)}
                />
              )}
            </Field>
          ) : null}
          {reasonSelect(ADJUSTMENT_REASONS, "reason", `reason-${id}`)}
          <ActionErrorNotice error={runner.error} />
          <div className="vx-cluster">
            {panel.kind === "extend" ? (
              <button
                type="button"
                className="vx-button vx-button--primary"
                data-testid={`confirm-extend-${id}`}
                disabled={runner.busy || reason === "" || !minutesValid || !assignment}
                aria-busy={runner.busy || undefined}
                onClick={() => void extend()}
              >
                {t("desktop.teacher.ledger.confirmExtend")}
              </button>
            ) : (
              <button
                type="button"
                className="vx-button vx-button--primary"
                data-testid={`confirm-retake-${id}`}
                disabled={runner.busy || reason === ""}
                aria-busy={runner.busy || undefined}
                onClick={() => void retake()}
              >
                {t("desktop.teacher.ledger.confirmRetake")}
              </button>
            )}
            <button type="button" className="vx-button vx-button--secondary" onClick={close}>
              {t("desktop.common.cancel")}
            </button>
          </div>
        </div>
      ) : null}
      {panel.kind === "void" ? (
        <div className="vx-panel vx-stack-tight">
          <p>{t("desktop.teacher.ledger.voidNote")}</p>
          {reasonSelect(VOID_REASONS, "voidWhy", `void-reason-${panel.attemptId}`)}
          <ActionErrorNotice error={runner.error} />
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--danger"
              data-testid={`confirm-void-${panel.attemptId}`}
              disabled={runner.busy || reason === ""}
              aria-busy={runner.busy || undefined}
              onClick={() => void voidIt(panel.attemptId)}
            >
              {t("desktop.teacher.ledger.confirmVoid")}
            </button>
            <button type="button" className="vx-button vx-button--secondary" onClick={close}>
              {t("desktop.common.cancel")}
            </button>
          </div>
        </div>
      ) : null}
    </li>
  );
}
