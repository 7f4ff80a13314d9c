import type { Navigate } from "../../core/frame/routes";
import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { useStudentDeps } from "../practice/deps";
import { ResultsSection } from "../results/ResultsSection";
import { ComponentSummary } from "./ComponentSummary";
import { ProgressPanel } from "./ProgressPanel";
import { WeeklyCard } from "./WeeklyCard";

/** The progress route (`results`): practice progress, components and class-test results. */
export function ProgressScreen({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const deps = useStudentDeps();
  const results = useScreenRead(
    async () => {
      const res = await deps.api.student.results(deps.schoolId);
      return res.ok ? ok(res.value.results) : res;
    },
    [deps],
    { remember: "student.progress.results" },
  );
  return (
    <section className="vx-page vx-stack" data-testid="results">
      <BrandHeader form="header" />
      <h1>{t("mobile.tabs.progress")}</h1>
      <WeeklyCard />
      <ProgressPanel navigate={navigate} />
      <ComponentSummary navigate={navigate} />
      <ResultsSection state={results.state} reload={results.reload} />
    </section>
  );
}
