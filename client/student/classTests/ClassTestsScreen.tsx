import { useState } from "react";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { Result } from "../../core/result";
import { ok } from "../../core/result";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { ExamTour } from "./ExamTour";
import { startClassTest } from "./startTest";
import type { StartDeps } from "./startTest";
import type { ClassTestSummary } from "./status";
import { classTestAction, classTestStatus, readSummaries, statusKey, windowText } from "./status";
import { durationText, TestDetailsDialog } from "./TestDetailsDialog";

export interface ClassTestsDeps extends StartDeps {
  myAssignments(schoolId: string): Promise<Result<unknown>>;
  /** Records that the exam player tour was seen; its outcome is not used. */
  completeExamTour(): Promise<unknown>;
}

export interface ClassTestsScreenProps {
  deps: ClassTestsDeps;
  navigate: Navigate;
}

/** The class-tests list route (`tests`). */
export function ClassTestsScreen({ deps, navigate }: ClassTestsScreenProps) {
  const { t, formatDateTime } = useI18n();
  const read = useScreenRead(async () => {
    const res = await deps.myAssignments(deps.schoolId);
    return res.ok ? ok(readSummaries(res.value)) : res;
  }, [deps]);
  const runner = useActionRunner();
  const [details, setDetails] = useState<ClassTestSummary | null>(null);
  const [tour, setTour] = useState(false);

  const open = (attemptId: string) =>
    navigate({ name: "exam", params: { attemptId, examMode: true } });

  const start = async (test: ClassTestSummary) => {
    if (test.openAttemptId) return open(test.openAttemptId);
    const res = await runner.run(() => startClassTest(deps, test.id));
    if (res?.ok) open(res.value);
  };

  const endTour = () => {
    setTour(false);
    void Promise.resolve()
      .then(() => deps.completeExamTour())
      .catch(() => undefined);
  };

  return (
    <section className="vx-page vx-stack" data-testid="student-tests">
      <h1>{t("mobile.tabs.tests")}</h1>
      <ActionErrorNotice error={runner.error} />
      <ScreenReadView state={read.state} reload={read.reload}>
        {(tests) =>
          tests.length === 0 ? (
            <div className="vx-card">
              <h2>{t("desktop.home.emptyTitle")}</h2>
              <p className="vx-muted">{t("desktop.tests.empty")}</p>
            </div>
          ) : (
            <table className="vx-table" data-testid="tests-list">
              <caption>{t("desktop.home.allTests")}</caption>
              <thead>
                <tr>
                  <th scope="col">{t("desktop.table.status")}</th>
                  <th scope="col">{t("desktop.table.name")}</th>
                  <th scope="col">{t("desktop.table.window")}</th>
                  <th scope="col">{t("desktop.table.duration")}</th>
                  <th scope="col">{t("desktop.table.questions")}</th>
                  <th scope="col">
                    <span className="vx-visually-hidden">{t("desktop.table.action")}</span>
                  </th>
                </tr>
              </thead>
              <tbody>
                {tests.map((test) => {
                  const status = classTestStatus(test);
                  const action = classTestAction(test);
                  return (
                    <tr key={test.id} data-testid={`test-${test.id}`}>
                      <td>
                        <span className="vx-chip" data-status={status}>
                          {t(statusKey[status])}
                        </span>
                      </td>
                      <td>{test.title}</td>
                      <td>{windowText(test, t, formatDateTime)}</td>
                      <td>{durationText(test, t)}</td>
                      <td>{test.items}</td>
                      <td>
                        {action ? (
                          <button
                            type="button"
                            className="vx-button vx-button--primary"
                            disabled={runner.busy}
                            onClick={() =>
                              action === "resume" ? void start(test) : setDetails(test)
                            }
                          >
                            {t(
                              action === "resume" ? "desktop.tests.resume" : "desktop.tests.start",
                            )}
                          </button>
                        ) : null}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )
        }
      </ScreenReadView>
      {details && !tour ? (
        <TestDetailsDialog
          test={details}
          busy={runner.busy}
          onStart={() => void start(details)}
          onTour={() => setTour(true)}
          onClose={() => setDetails(null)}
        />
      ) : null}
      {tour ? <ExamTour onDone={endTour} /> : null}
    </section>
  );
}
