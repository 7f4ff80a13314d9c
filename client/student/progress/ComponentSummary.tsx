import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { useMember } from "../../core/frame/member";
import { useApi } from "../../core/service/useApi";
import { componentSummary, type JournalLine } from "./components";

type Calls = { student: "results" | "practicals" | "journals" };

function JournalRow({ line, navigate }: { line: JournalLine; navigate: Navigate }) {
  const { t } = useI18n();
  const values = {
    standard: line.standard,
    unit: line.unit,
    accepted: line.accepted,
    required: line.required,
  };
  const second = [
    t(
      line.requirementsMet
        ? "progress.components.requirementsMet"
        : "progress.components.requirementsPending",
    ),
    ...(line.outsideReference > 0
      ? [t("progress.components.outsideReference", { entries: line.outsideReference })]
      : []),
  ].join(" ");
  return (
    <li>
      <button
        type="button"
        className="vx-button vx-button--ghost vx-component-row"
        data-testid={`progress-journal-${line.classroomId}`}
        onClick={() => navigate({ name: "journal" })}
      >
        <span>
          {t(
            line.signedOff ? "progress.components.journalSigned" : "progress.components.journal",
            values,
          )}
        </span>
        <span className="vx-muted">{second}</span>
      </button>
    </li>
  );
}

/**
 * Class tests, practicals and journals, each with its own count and total; read together, and
 * the first failure of the three is what shows.
 */
export function ComponentSummary({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const { schoolId } = useMember();
  const read = useScreenRead(
    async () => {
      const [results, practicals, journals] = await Promise.all([
        api.student.results(schoolId),
        api.student.practicals(schoolId),
        api.student.journals(schoolId),
      ]);
      if (!results.ok) return results;
      if (!practicals.ok) return practicals;
      if (!journals.ok) return journals;
      return ok(
        componentSummary(results.value.results, practicals.value.practicals, journals.value),
      );
    },
    [api, schoolId],
    { remember: "student.progress.components" },
  );
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="progress-components"
      aria-labelledby="vx-components"
    >
      <h2 id="vx-components">{t("progress.components.title")}</h2>
      <p className="vx-muted">{t("progress.components.honesty")}</p>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(summary) => (
          <ul className="vx-stack-tight vx-plain-list" data-testid="progress-component-list">
            <li data-testid="progress-class-tests">
              {t(
                summary.classTests.missed > 0
                  ? "progress.components.classTestsMissed"
                  : "progress.components.classTests",
                summary.classTests,
              )}
            </li>
            <li>
              <button
                type="button"
                className="vx-button vx-button--ghost vx-component-row"
                data-testid="progress-practicals"
                onClick={() => navigate({ name: "practicals" })}
              >
                {t("progress.components.practicals", summary.practicals)}
              </button>
            </li>
            {summary.journals.length === 0 ? (
              <li data-testid="progress-journal-none">{t("progress.components.noJournal")}</li>
            ) : (
              summary.journals.map((line) => (
                <JournalRow key={line.classroomId} line={line} navigate={navigate} />
              ))
            )}
          </ul>
        )}
      </ScreenReadView>
    </section>
  );
}
