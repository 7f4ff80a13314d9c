import { useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { canAuthor, useMember } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import type { Assignment } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { ToneChip, type Tone } from "../ui/ToneChip";
import { NewTestForm } from "./NewTestForm";

const TONE: Record<Assignment["state"], Tone> = {
  draft: "warning",
  published: "success",
  cancelled: "neutral",
};

/** Newest first: the test that opens last comes first. */
export function newestFirst(list: readonly Assignment[]): Assignment[] {
  return [...list].sort((a, b) => Date.parse(b.opensAt) - Date.parse(a.opensAt));
}

/** The follow-up actions of a published class test: grading, the ledger and class marks. */
export function PublishedActions({
  assignment,
  navigate,
  gradingLabel = "desktop.teacher.tests.openGrading",
}: {
  assignment: Assignment;
  navigate: Navigate;
  gradingLabel?: "desktop.teacher.tests.openGrading" | "mobile.teacher.grading.title";
}) {
  const { t } = useI18n();
  const id = assignment.id;
  return (
    <div className="vx-cluster">
      <button
        type="button"
        className="vx-button vx-button--secondary"
        data-testid={`open-grading-${id}`}
        onClick={() =>
          navigate({ name: "grading", params: { assignmentId: id, title: assignment.title } })
        }
      >
        {t(gradingLabel)}
      </button>
      <button
        type="button"
        className="vx-button vx-button--secondary"
        data-testid={`open-ledger-${id}`}
        onClick={() => navigate({ name: "ledger", params: { assignmentId: id } })}
      >
        {t("desktop.teacher.ledger.title")}
      </button>
      <button
        type="button"
        className="vx-button vx-button--secondary"
        data-testid={`open-marks-${id}`}
        onClick={() => navigate({ name: "classMarks", params: { assignmentId: id } })}
      >
        {t("desktop.frame.route.classMarks")}
      </button>
    </div>
  );
}

/** The teacher's class tests route (`tests`): the list, publishing, and the new-test form. */
export function ClassTestsScreen({ navigate }: ScreenProps) {
  const { t, formatDateTime } = useI18n();
  const deps = useAppDeps();
  const { api } = deps;
  const member = useMember();
  const runner = useActionRunner();
  const [notice, setNotice] = useState<"created" | "published" | null>(null);
  const [publishing, setPublishing] = useState<Assignment | null>(null);
  const authoring = canAuthor(member);

  const list = useScreenRead(
    () => api.teacher.assignments(member.schoolId),
    [api, member.schoolId],
  );
  const choices = useScreenRead(async () => {
    if (!authoring) return ok(null);
    const [papers, classrooms] = await Promise.all([
      api.teacher.papers(member.schoolId),
      api.teacher.classrooms(member.schoolId),
    ]);
    if (!papers.ok) return papers;
    if (!classrooms.ok) return classrooms;
    return ok({ papers: papers.value, classrooms: classrooms.value });
  }, [api, member.schoolId, authoring]);

  const publish = async (a: Assignment) => {
    const res = await runner.run(() =>
      api.teacher.publishAssignment(member.schoolId, a.id, a.revision),
    );
    setPublishing(null);
    if (res?.ok) {
      setNotice("published");
      list.reload();
    }
  };

  // Publishing a test whose window has already closed gives the students nothing to take.
  const closedAlready = publishing !== null && Date.parse(publishing.closesAt) <= deps.now();

  return (
    <section className="vx-page vx-stack" data-testid="teacher-tests">
      <h1>{t("mobile.teacher.tests.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.tests.lead")}</p>
      {notice ? (
        <p className="vx-notice vx-notice--success" role="status" data-testid="tests-notice">
          {t(
            notice === "created"
              ? "desktop.teacher.tests.created"
              : "mobile.teacher.tests.published",
          )}
        </p>
      ) : null}
      <ActionErrorNotice error={runner.error} />
      <ScreenReadView state={list.state} reload={list.reload}>
        {(assignments) =>
          assignments.length === 0 ? (
            <p className="vx-muted">{t("desktop.teacher.tests.empty")}</p>
          ) : (
            <ul className="vx-list">
              {newestFirst(assignments).map((a) => (
                <li key={a.id} className="vx-list-row" data-testid={`assignment-${a.id}`}>
                  <div className="vx-list-row__main">
                    <span className="vx-list-row__title">{a.title}</span>
                    <span className="vx-muted">
                      {`${formatDateTime(a.opensAt)} – ${formatDateTime(a.closesAt)}`}
                      {" · "}
                      {t("desktop.teacher.tests.minutes", { count: a.durationMinutes })}
                    </span>
                  </div>
                  <div className="vx-cluster">
                    <ToneChip tone={TONE[a.state]}>
                      {t(`mobile.teacher.tests.state.${a.state}`)}
                    </ToneChip>
                    {a.state === "draft" && authoring ? (
                      <button
                        type="button"
                        className="vx-button vx-button--primary"
                        data-testid={`publish-${a.id}`}
                        disabled={runner.busy}
                        onClick={() => {
                          runner.clearError();
                          setPublishing(a);
                        }}
                      >
                        {t("desktop.teacher.tests.publish")}
                      </button>
                    ) : null}
                    {a.state === "published" ? (
                      <PublishedActions assignment={a} navigate={navigate} />
                    ) : null}
                  </div>
                </li>
              ))}
            </ul>
          )
        }
      </ScreenReadView>
      {authoring ? (
        <ScreenReadView state={choices.state} reload={choices.reload}>
          {(value) =>
            value ? (
              <NewTestForm
                papers={value.papers}
                classrooms={value.classrooms}
                onCreated={() => {
                  setNotice("created");
                  list.reload();
                }}
              />
            ) : null
          }
        </ScreenReadView>
      ) : null}
      {publishing ? (
        <ConfirmDialog
          testId="publish-test-confirm"
          title={t("mobile.teacher.tests.publishConfirmTitle")}
          body={
            <>
              <p>{t("mobile.teacher.tests.publishConfirmBody", { title: publishing.title })}</p>
              {closedAlready ? (
                <p className="vx-notice vx-notice--warning" data-testid="publish-closed-warning">
                  {t("desktop.teacher.tests.publishClosed")}
                </p>
              ) : null}
            </>
          }
          confirmLabel={t("desktop.teacher.tests.publish")}
          busy={runner.busy}
          onConfirm={() => void publish(publishing)}
          onCancel={() => setPublishing(null)}
        />
      ) : null}
    </section>
  );
}
