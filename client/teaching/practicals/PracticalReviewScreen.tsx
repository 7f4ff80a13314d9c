import { useState, type ReactNode } from "react";
import { useApi } from "../../core/service/useApi";
import { hasCapability, useMember } from "../../core/frame/member";
import type { ScreenPropsOf } from "../../core/frame/RouteScreen";
import { HOME } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { PracticalQueue } from "../../core/service/catalogue/teacher";
import type { EvidenceFiles } from "../../core/service/catalogue/teacherRecords";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead, type LoadState } from "../../core/ui/useScreenRead";
import { PracticalRowCard } from "./PracticalRowCard";
import { releaseGate } from "./rubric";
import { useRetainingRead } from "./useRetainingRead";

type Calls = { teacher: "practicalQueue"; teacherRecords: "evidenceFiles" | "releasePracticals" };

const NO_ACCESS = new Set(["PERMISSION_DENIED", "forbidden"]);

/** Review of one practical (`practical` with `assignmentId`). */
export function PracticalReviewScreen({ route, navigate, parent }: ScreenPropsOf<"practical">) {
  const { t, errorText } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const { assignmentId } = route.params;
  const queue = useRetainingRead(
    () => api.teacher.practicalQueue(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  const files = useScreenRead(
    () => api.teacherRecords.evidenceFiles(member.schoolId, assignmentId),
    [api, member.schoolId, assignmentId],
  );
  const back = (
    <button
      type="button"
      className="vx-button vx-button--ghost"
      onClick={() => navigate(parent ?? HOME)}
    >
      {t("desktop.teacher.practicals.back")}
    </button>
  );

  const failure = queue.error ? (
    queue.error.code !== null && NO_ACCESS.has(queue.error.code) ? (
      <div className="vx-notice vx-notice--warning" role="note" data-testid="permission-note">
        {t("desktop.common.noAccess")}
      </div>
    ) : (
      <div className="vx-notice vx-notice--danger" role="alert">
        <p className="vx-notice__text">{errorText(queue.error.code)}</p>
        <button type="button" className="vx-button vx-button--secondary" onClick={queue.reload}>
          {t("desktop.common.retry")}
        </button>
      </div>
    )
  ) : null;

  return (
    <section className="vx-page vx-stack" data-testid="practical-review">
      {files.state.kind === "error" ? (
        <div className="vx-notice vx-notice--danger" role="alert">
          <p className="vx-notice__text">{errorText(files.state.code)}</p>
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="practical-files-retry"
            onClick={files.reload}
          >
            {t("desktop.common.retry")}
          </button>
        </div>
      ) : null}
      {queue.reading && queue.value ? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      ) : null}
      {failure}
      {queue.value ? (
        <Review
          queue={queue.value}
          blocked={queue.blocked}
          reload={queue.reload}
          files={files.state}
          back={back}
          onJournals={() =>
            navigate({
              name: "classJournals",
              params: { classroomId: queue.value!.assignment.classroomId },
            })
          }
          onJournal={(membershipId) =>
            navigate({
              name: "studentJournal",
              params: { classroomId: queue.value!.assignment.classroomId, membershipId },
            })
          }
        />
      ) : (
        <>
          <h1>{t("mobile.teacher.practicals.title")}</h1>
          <div>{back}</div>
          {queue.reading ? (
            <p className="vx-loading" role="status">
              {t("desktop.common.loading")}
            </p>
          ) : null}
        </>
      )}
    </section>
  );
}

function Review({
  queue,
  blocked,
  reload,
  files,
  back,
  onJournals,
  onJournal,
}: {
  queue: PracticalQueue;
  blocked: boolean;
  reload(): void;
  files: LoadState<EvidenceFiles>;
  back: ReactNode;
  onJournals(): void;
  onJournal(membershipId: string): void;
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const runner = useActionRunner();
  const [asking, setAsking] = useState(false);
  const mayRelease = hasCapability(member, "grades.release");
  const released = queue.releasedAt !== null;
  const a = queue.assignment;
  const count = (...statuses: string[]) =>
    queue.rows.filter((r) => statuses.includes(r.status)).length;
  const gate = releaseGate(queue.rows);

  const release = async () => {
    const result = await runner.run(() =>
      api.teacherRecords.releasePracticals(member.schoolId, a.id),
    );
    setAsking(false);
    if (result?.ok) reload();
  };

  return (
    <>
      <h1>{a.title}</h1>
      <p className="vx-muted">{a.instructions || t("desktop.teacher.practicals.lead")}</p>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="open-class-journals"
          onClick={onJournals}
        >
          {t("mobile.teacher.journals.title")}
        </button>
        {back}
      </div>
      <dl className="vx-tiles" data-testid="practical-stats">
        <div className="vx-tile">
          <dt>{t("mobile.teacher.practicals.status.graded")}</dt>
          <dd>{count("graded")}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("mobile.teacher.practicals.status.submitted")}</dt>
          <dd>{count("submitted", "pending")}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("mobile.teacher.practicals.status.not_submitted")}</dt>
          <dd>{count("not_submitted")}</dd>
        </div>
      </dl>
      {runner.error?.code === "PLAN_GATE_UNMET" ? (
        <p
          className="vx-notice vx-notice--warning"
          role="alert"
          data-testid="practical-needs-signoff"
        >
          {t("mobile.teacher.practicals.needsSignoff")}
        </p>
      ) : (
        <ActionErrorNotice error={runner.error} />
      )}
      {released ? (
        <p className="vx-notice vx-notice--success" data-testid="practical-released">
          {t("desktop.teacher.practicals.released")}
        </p>
      ) : mayRelease ? (
        <div className="vx-cluster">
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="release-practical"
            aria-describedby="practical-release-hint"
            disabled={gate !== "open" || blocked || runner.busy}
            onClick={() => setAsking(true)}
          >
            {t("desktop.teacher.practicals.release")}
          </button>
          <p id="practical-release-hint" className="vx-muted" data-testid="practical-release-hint">
            {gate === "unmarked"
              ? t("mobile.teacher.practicals.markBeforeRelease")
              : t("mobile.teacher.practicals.releaseHint")}
          </p>
        </div>
      ) : (
        <p className="vx-notice vx-notice--info">
          {t("desktop.teacher.grading.releaseNotAllowed")}
        </p>
      )}
      {asking ? (
        <ConfirmDialog
          testId="release-practical-confirm"
          title={t("mobile.teacher.practicals.releaseConfirmTitle")}
          body={t("mobile.teacher.practicals.releaseConfirmBody", {
            ready: count("graded"),
            held: count("not_submitted"),
          })}
          confirmLabel={t("desktop.teacher.grading.releaseNow")}
          busy={runner.busy}
          onConfirm={() => void release()}
          onCancel={() => setAsking(false)}
        />
      ) : null}
      <ul className="vx-list">
        {queue.rows.map((row) => (
          <PracticalRowCard
            key={row.membershipId}
            queue={queue}
            row={row}
            blocked={blocked}
            files={files}
            mayCorrect={mayRelease}
            reload={reload}
            onJournal={() => onJournal(row.membershipId)}
          />
        ))}
      </ul>
    </>
  );
}
