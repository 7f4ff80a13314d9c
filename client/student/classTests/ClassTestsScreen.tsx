import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { classTestAction, classTestStatus, statusKey, windowText } from "./status";
import { durationText } from "./TestDetailsDialog";
import { useClassTestDesk } from "./useClassTestDesk";
import type { ClassTestsDeps } from "./useClassTestDesk";

export type { ClassTestsDeps };

export interface ClassTestsScreenProps {
  deps: ClassTestsDeps;
  navigate: Navigate;
}

/** The class-tests list route (`tests`). */
export function ClassTestsScreen({ deps, navigate }: ClassTestsScreenProps) {
  const { t, formatDateTime } = useI18n();
  const { read, runner, start, showDetails, dialogs } = useClassTestDesk(deps, navigate);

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
                              action === "resume" ? void start(test) : showDetails(test)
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
      {dialogs}
    </section>
  );
}
