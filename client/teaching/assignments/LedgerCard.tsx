import { useId, useState } from "react";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Assignment } from "../../core/service/catalogue/records";
import type {
  AdjustmentReason,
  AttemptLedger,
  LedgerAttempt,
  VoidReason,
} from "../../core/service/catalogue/teacherResults";
import { useActionRunner } from "../../core/ui/useActionRunner";
import {
  attemptsLeft,
  EXTENSION,
  extensionMinutes,
  mayGrantRetake,
  mayVoid,
  type LedgerRow,
} from "./ledger";
import { AdjustPanel, VoidPanel } from "./LedgerPanels";

type Calls = { teacherResults: "extendRecipient" | "grantRetake" | "voidAttempt" };

type Panel =
  | { kind: "closed" }
  | { kind: "extend" }
  | { kind: "retake" }
  | { kind: "void"; attemptId: string };

/** One student's row of the ledger, with the extension, retake and void actions. */
export function LedgerCard({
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
  const api = useApi<Calls>();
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
        <AdjustPanel
          ids={ids}
          kind={panel.kind}
          membershipId={id}
          minutes={minutes}
          onMinutes={setMinutes}
          minutesValid={minutesValid}
          mayExtend={assignment !== null}
          reason={reason}
          onReason={setReason}
          busy={runner.busy}
          error={runner.error}
          onExtend={() => void extend()}
          onRetake={() => void retake()}
          onCancel={close}
        />
      ) : null}
      {panel.kind === "void" ? (
        <VoidPanel
          ids={ids}
          attemptId={panel.attemptId}
          reason={reason}
          onReason={setReason}
          busy={runner.busy}
          error={runner.error}
          onVoid={() => void voidIt(panel.attemptId)}
          onCancel={close}
        />
      ) : null}
    </li>
  );
}
