import { useId, useRef, useState } from "react";
import { useApi } from "../../core/service/useApi";
import { hasCapability, useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { GradingQueue, GradingRow } from "../../core/service/catalogue/teacher";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { Field } from "../../core/ui/Field";
import { SearchField } from "../../core/ui/SearchField";
import { matchesSearch } from "../../core/ui/search";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { ToneChip } from "../ui/ToneChip";
import { ByQuestion } from "./ByQuestion";
import { QueueView, STATUS_TONE } from "./QueueView";
import { releaseOffer } from "./release";
import { useQueueEditor } from "./useQueueEditor";

type Calls = { teacher: "runObjectiveGrading"; teacherResults: "releaseResults" };

type View = "student" | "question";
type Notice =
  { kind: "ran"; graded: number } | { kind: "released"; released: number; held: number };

/** The grading queue of one class test (`grading` with `assignmentId` and `title`). */
export function GradingQueueScreen({ route, navigate }: ScreenPropsOf<"grading">) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { assignmentId, title = "" } = route.params;
  const { editor, state } = useQueueEditor(assignmentId);
  const runner = useActionRunner();
  const [notice, setNotice] = useState<Notice | null>(null);
  const [asking, setAsking] = useState(false);
  const [view, setView] = useState<View>("student");
  const top = useRef<HTMLElement>(null);

  const reload = () => editor.reload();
  // Counts of the queue decide these actions, so they wait for a refresh to land.
  const held = editor.blocked || state.reading || state.saving.size > 0;

  const runObjective = async () => {
    setNotice(null);
    const result = await runner.run(() =>
      api.teacher.runObjectiveGrading(member.schoolId, assignmentId),
    );
    if (result?.ok) setNotice({ kind: "ran", graded: result.value.graded });
    if (result) reload();
  };
  const release = async () => {
    setNotice(null);
    const result = await runner.run(() =>
      api.teacherResults.releaseResults(member.schoolId, assignmentId, "graded"),
    );
    setAsking(false);
    if (result?.ok) setNotice({ kind: "released", ...result.value });
    if (result) reload();
  };
  const switchView = (next: View) => {
    setView(next);
    top.current?.scrollIntoView?.({ block: "start" });
  };

  return (
    <section className="vx-page vx-stack" data-testid="grading-queue" ref={top}>
      <h1>{title || t("mobile.teacher.grading.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.grading.lead")}</p>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="open-ledger"
          onClick={() => navigate({ name: "ledger", params: { assignmentId } })}
        >
          {t("desktop.teacher.grading.openLedger")}
        </button>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="open-report"
          onClick={() => navigate({ name: "classMarks", params: { assignmentId } })}
        >
          {t("desktop.teacher.grading.openReport")}
        </button>
      </div>
      {notice ? (
        <div className="vx-notice vx-notice--success" role="status" data-testid="release-notice">
          {notice.kind === "ran"
            ? t("mobile.teacher.grading.ranObjective", { graded: notice.graded })
            : t("mobile.teacher.grading.releasedCount", {
                released: notice.released,
                held: notice.held,
              })}
        </div>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      <QueueView state={state} reload={reload}>
        {(queue) => (
          <>
            <QueueTiles queue={queue} />
            <QueueActions
              queue={queue}
              mayRelease={hasCapability(member, "grades.release")}
              held={held || runner.busy}
              onRun={() => void runObjective()}
              onRelease={() => setAsking(true)}
            />
            <div
              className="vx-cluster"
              role="group"
              aria-label={t("desktop.teacher.grading.view")}
              data-testid="grading-view"
            >
              {(["student", "question"] as const).map((v) => (
                <button
                  key={v}
                  type="button"
                  className={
                    view === v ? "vx-button vx-button--primary" : "vx-button vx-button--secondary"
                  }
                  aria-pressed={view === v}
                  data-testid={`grading-view-${v}`}
                  onClick={() => switchView(v)}
                >
                  {t(`desktop.teacher.grading.view.${v}`)}
                </button>
              ))}
            </div>
            {view === "student" ? (
              <ByStudent
                queue={queue}
                onOpen={(row) =>
                  navigate({
                    name: "gradeAttempt",
                    params: { assignmentId, membershipId: row.membershipId, title },
                  })
                }
              />
            ) : (
              <ByQuestion queue={queue} editor={editor} state={state} />
            )}
            {asking ? (
              <ReleaseDialog
                queue={queue}
                busy={runner.busy}
                onConfirm={() => void release()}
                onCancel={() => setAsking(false)}
              />
            ) : null}
          </>
        )}
      </QueueView>
    </section>
  );
}

function QueueTiles({ queue }: { queue: GradingQueue }) {
  const { t } = useI18n();
  const count = (status: GradingRow["status"]) =>
    queue.rows.filter((r) => r.status === status).length;
  // Marks from paper are marks: they get a tile of their own, never "Not submitted".
  const offline = count("offline");
  const other = queue.rows.length - count("graded") - count("pending") - offline;
  return (
    <dl className="vx-tiles" data-testid="queue-stats">
      <div className="vx-tile">
        <dt>{t("desktop.teacher.grading.tile.graded")}</dt>
        <dd>{count("graded")}</dd>
      </div>
      <div className="vx-tile">
        <dt>{t("desktop.teacher.grading.tile.pending")}</dt>
        <dd>{count("pending")}</dd>
      </div>
      {offline > 0 ? (
        <div className="vx-tile">
          <dt>{t("desktop.teacher.grading.tile.offline")}</dt>
          <dd>{offline}</dd>
        </div>
      ) : null}
      <div className="vx-tile">
        <dt>{t("mobile.teacher.grading.statOther")}</dt>
        <dd>{other}</dd>
      </div>
    </dl>
  );
}

function QueueActions({
  queue,
  mayRelease,
  held,
  onRun,
  onRelease,
}: {
  queue: GradingQueue;
  mayRelease: boolean;
  held: boolean;
  onRun(): void;
  onRelease(): void;
}) {
  const { t } = useI18n();
  const hintId = useId();
  const releaseHintId = useId();
  // Only submitted work waits for a grade run; attempts still being written are left alone.
  const unscored = queue.rows.some(
    (r) => r.attemptId !== null && r.generation === null && r.status === "pending",
  );
  const writing = queue.rows.filter((r) => r.status === "in_progress").length;
  const offer = releaseOffer(queue, mayRelease);
  return (
    <div className="vx-stack-tight">
      {unscored ? (
        <div className="vx-cluster">
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="run-objective"
            aria-describedby={hintId}
            disabled={held}
            onClick={onRun}
          >
            {t("desktop.teacher.grading.runObjective")}
          </button>
          <p id={hintId} className="vx-muted">
            {t("mobile.teacher.grading.runObjectiveHint")}
          </p>
        </div>
      ) : null}
      {writing > 0 ? (
        <p className="vx-notice vx-notice--info" data-testid="queue-still-writing">
          {t("mobile.teacher.grading.stillWriting", { count: writing })}
        </p>
      ) : null}
      {offer.kind === "offer" ? (
        <div className="vx-cluster">
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="release-results"
            aria-describedby={releaseHintId}
            disabled={offer.ready === 0 || held}
            onClick={onRelease}
          >
            {t("desktop.teacher.grading.release")}
          </button>
          <p id={releaseHintId} className="vx-muted" data-testid="release-hint">
            {offer.ready === 0
              ? t("mobile.teacher.grading.nothingReady")
              : t("mobile.teacher.grading.releaseHint")}
          </p>
        </div>
      ) : offer.kind === "released" ? (
        <div className="vx-notice vx-notice--success" data-testid="release-done">
          <p className="vx-notice__text">{t("desktop.teacher.grading.released")}</p>
          {offer.held > 0 ? (
            <p className="vx-notice__text">
              {t("desktop.teacher.grading.releasedHeld", { held: offer.held })}
            </p>
          ) : null}
        </div>
      ) : (
        <p className="vx-notice vx-notice--info" data-testid="release-not-allowed">
          {t("desktop.teacher.grading.releaseNotAllowed")}
        </p>
      )}
    </div>
  );
}

function ReleaseDialog({
  queue,
  busy,
  onConfirm,
  onCancel,
}: {
  queue: GradingQueue;
  busy: boolean;
  onConfirm(): void;
  onCancel(): void;
}) {
  const { t } = useI18n();
  const offer = releaseOffer(queue, true);
  const counts = offer.kind === "offer" ? offer : { ready: 0, held: 0 };
  return (
    <ConfirmDialog
      testId="release-confirm"
      title={t("desktop.teacher.grading.releaseConfirmTitle")}
      body={t("mobile.teacher.grading.releaseConfirmBody", counts)}
      confirmLabel={t("desktop.teacher.grading.releaseNow")}
      busy={busy}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

function ByStudent({ queue, onOpen }: { queue: GradingQueue; onOpen(row: GradingRow): void }) {
  const { t } = useI18n();
  const ids = useId();
  const [query, setQuery] = useState("");
  const [onlyPending, setOnlyPending] = useState(false);
  const pending = queue.rows.filter((r) => r.status === "pending").length;
  const rows = queue.rows.filter(
    (r) => (!onlyPending || r.status === "pending") && matchesSearch(query, [r.displayName]),
  );
  return (
    <div className="vx-stack-tight">
      <div className="vx-cluster">
        <SearchField
          label={t("desktop.teacher.searchStudents")}
          id={`${ids}-search`}
          value={query}
          onChange={setQuery}
        />
        <Field label={t("desktop.teacher.grading.show")} id={`${ids}-show`}>
          {(control) => (
            <select
              {...control}
              value={onlyPending ? "pending" : "all"}
              onChange={(e) => setOnlyPending(e.target.value === "pending")}
            >
              <option value="all">
                {t("desktop.teacher.grading.show.all", { count: queue.rows.length })}
              </option>
              <option value="pending">
                {t("desktop.teacher.grading.show.pending", { count: pending })}
              </option>
            </select>
          )}
        </Field>
      </div>
      {rows.length === 0 ? (
        <p className="vx-muted">{t("desktop.teacher.grading.empty")}</p>
      ) : (
        <ul
          className="vx-list"
          aria-label={t("desktop.teacher.grading.students")}
          data-testid="queue-list"
        >
          {rows.map((row) => (
            <QueueRow key={row.membershipId} row={row} onOpen={onOpen} />
          ))}
        </ul>
      )}
    </div>
  );
}

function QueueRow({ row, onOpen }: { row: GradingRow; onOpen(row: GradingRow): void }) {
  const { t } = useI18n();
  const opens = row.attemptId !== null && row.status !== "in_progress";
  const body = (
    <>
      <span className="vx-list-row__title">{row.displayName}</span>
      <span className="vx-cluster">
        <ToneChip tone={STATUS_TONE[row.status]}>
          {t(`mobile.teacher.grading.status.${row.status}`)}
        </ToneChip>
        {row.awarded !== null && row.assessedMax !== null ? (
          <span className="vx-muted">
            {t("mobile.common.marks", { awarded: row.awarded, max: row.assessedMax })}
          </span>
        ) : null}
      </span>
    </>
  );
  return (
    <li data-testid={`queue-${row.membershipId}`}>
      {opens ? (
        <button
          type="button"
          className="vx-list-row vx-list-row--action"
          onClick={() => onOpen(row)}
        >
          {body}
        </button>
      ) : (
        <div className="vx-list-row">{body}</div>
      )}
    </li>
  );
}
