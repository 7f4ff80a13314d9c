import { useId, useRef } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Classroom } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { Field } from "../../core/ui/Field";
import { useLeaveGuard } from "../../core/frame/leaveGuard";
import { CredentialSlips } from "./CredentialSlips";
import { PastedSummary } from "./PastedSummary";
import { RosterFileButton } from "./RosterFileButton";
import { failedRows } from "./rosterText";
import type { RosterBatchRow } from "./rosterText";
import { useRosterImport } from "./useRosterImport";
import type { RosterImportDeps } from "./useRosterImport";

export interface ImportCardProps {
  deps: RosterImportDeps;
  schoolId: string;
  /** The current year's sections. */
  classrooms: readonly Classroom[];
  /** The section chosen at the start: the one the roster shows, else the first. */
  initialClassroomId: string | null;
  print(): void;
  /** New accounts exist: lists that show students are out of date. */
  onCommitted(): void;
}

export function ImportCard({
  deps,
  schoolId,
  classrooms,
  initialClassroomId,
  print,
  onCommitted,
}: ImportCardProps) {
  const { t, text } = useI18n();
  const flow = useRosterImport(
    deps,
    schoolId,
    initialClassroomId ?? classrooms[0]?.id ?? "",
    onCommitted,
  );
  const { state, readiness, can } = flow;
  const textArea = useRef<HTMLTextAreaElement>(null);
  const titleId = useId();
  const blockedId = useId();
  const batch = state.batch;
  const invalid = readiness?.kind === "invalid" ? readiness.rows : [];
  const failed = batch === null ? [] : failedRows(batch);
  const room = classrooms.find((entry) => entry.id === state.classroomId);

  useLeaveGuard(
    state.pending === "commit" || state.pending === "slips"
      ? t("admin.roster.leaveBusy")
      : flow.unprinted
        ? t("admin.roster.leaveUnprinted")
        : null,
  );

  // Row N is the N-th row the text sent, wherever skipped lines put it.
  const jump = (rowNumber: number) => {
    const range = flow.pasted.ranges[rowNumber - 1];
    const area = textArea.current;
    if (range === undefined || area === null) return;
    area.focus();
    area.setSelectionRange(range.start, range.end);
  };

  // A row without a name is known by its roll number.
  const rowLabel = (row: RosterBatchRow) =>
    row.displayName.trim() !== ""
      ? t("admin.roster.block.row", { row: row.rowNumber, name: row.displayName })
      : row.rollNumber !== null
        ? t("admin.roster.block.rowRoll", { row: row.rowNumber, roll: row.rollNumber })
        : t("admin.roster.block.rowOnly", { row: row.rowNumber });

  const issueLine = (row: RosterBatchRow) => (
    <li key={row.rowNumber}>
      <button
        type="button"
        className="vx-link-button"
        data-testid={`jump-row-${row.rowNumber}`}
        onClick={() => jump(row.rowNumber)}
      >
        {rowLabel(row)}
      </button>{" "}
      {row.issueCode ? text(`admin.roster.issue.${row.issueCode}`) : null}
    </li>
  );

  return (
    <section className="vx-card vx-stack" aria-labelledby={titleId} data-testid="roster-import">
      <h2 id={titleId}>{t("admin.roster.stage")}</h2>
      <Field label={t("admin.roster.classroom")} className="vx-admin-narrow">
        {(control) => (
          <select
            {...control}
            data-testid="import-class"
            value={state.classroomId}
            disabled={flow.locked}
            onChange={(event) => flow.setClassroom(event.target.value)}
          >
            {classrooms.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.name}
              </option>
            ))}
          </select>
        )}
      </Field>
      <RosterFileButton disabled={flow.locked} onText={flow.setText} />
      <Field
        label={t("admin.roster.paste")}
        hint={t("admin.roster.pasteHint")}
        invalid={invalid.length > 0}
        describedBy={invalid.length > 0 ? blockedId : undefined}
        controlClassName="vx-roster-text"
      >
        {(control) => (
          <textarea
            {...control}
            ref={textArea}
            data-testid="import-rows"
            rows={5}
            spellCheck={false}
            value={state.text}
            readOnly={flow.locked}
            onChange={(event) => flow.setText(event.target.value)}
          />
        )}
      </Field>
      {batch === null ? <PastedSummary pasted={flow.pasted} /> : null}
      <ActionErrorNotice error={state.error} />
      {batch !== null ? (
        <p data-testid="import-status">
          {t("admin.roster.batchStatus")}: {text(`admin.roster.status.${batch.status}`)}
        </p>
      ) : null}
      {readiness?.kind === "notValidated" ? (
        <p className="vx-notice vx-notice--info">{t("admin.roster.block.notChecked")}</p>
      ) : null}
      {invalid.length > 0 ? (
        <div className="vx-notice vx-notice--warning" id={blockedId} data-testid="import-blocked">
          <p>{t("admin.roster.block.invalidRows", { count: invalid.length })}</p>
          <ul>{invalid.map(issueLine)}</ul>
        </div>
      ) : null}
      {failed.length > 0 ? (
        <div className="vx-notice vx-notice--warning" data-testid="import-failed">
          <p>{t("admin.roster.failedRows", { count: failed.length })}</p>
          <ul>{failed.map(issueLine)}</ul>
        </div>
      ) : null}
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="import-stage"
          disabled={!can.stage}
          aria-busy={state.pending === "stage" || undefined}
          onClick={flow.stage}
        >
          {t("admin.roster.stage")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="import-check"
          disabled={!can.check}
          aria-busy={state.pending === "check" || undefined}
          onClick={flow.check}
        >
          {t("admin.roster.validate")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="import-commit"
          disabled={!can.commit}
          aria-busy={state.pending === "commit" || undefined}
          onClick={flow.askCommit}
        >
          {t("admin.roster.commit")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="import-slips"
          disabled={!can.slips}
          aria-busy={state.pending === "slips" || undefined}
          onClick={flow.askSlips}
        >
          {t("admin.roster.slips")}
        </button>
        {state.committed ? (
          <button
            type="button"
            className="vx-button vx-button--ghost"
            data-testid="import-reset"
            disabled={!can.startNew}
            onClick={flow.startNew}
          >
            {t("admin.roster.startNew")}
          </button>
        ) : null}
      </div>
      {state.dialog === "commit" && batch !== null ? (
        <ConfirmDialog
          testId="roster-commit-confirm"
          title={t("admin.roster.commit")}
          body={`${t("admin.roster.classroom")}: ${room?.name ?? batch.classroomId} · ${t(
            "desktop.admin.classes.students",
            { count: batch.totals.rows },
          )}`}
          confirmLabel={t("admin.roster.commit")}
          onConfirm={flow.commit}
          onCancel={flow.closeDialog}
        />
      ) : null}
      {state.dialog === "slips" ? (
        <ConfirmDialog
          testId="roster-slips-confirm"
          title={t("admin.roster.slipsConfirmTitle")}
          body={t("admin.roster.slipsConfirmBody", { count: flow.slipCount })}
          confirmLabel={t("admin.roster.slips")}
          onConfirm={flow.requestSlips}
          onCancel={flow.closeDialog}
        />
      ) : null}
      {state.dialog === "reset" ? (
        <ConfirmDialog
          testId="roster-reset-confirm"
          title={t("admin.roster.startNewTitle")}
          body={t("admin.roster.startNewBody")}
          confirmLabel={t("admin.roster.startNew")}
          destructive
          onConfirm={flow.startNew}
          onCancel={flow.closeDialog}
        />
      ) : null}
      {state.slips !== null && state.slips.slips.length > 0 ? (
        <CredentialSlips
          slips={state.slips.slips}
          className={room?.name ?? batch?.classroomId ?? ""}
          rolls={new Map(batch?.rows.map((row) => [row.rowNumber, row.rollNumber]))}
          print={print}
          onPrinted={flow.markPrinted}
        />
      ) : null}
    </section>
  );
}
