import type { Navigate } from "../../core/frame/routes";
import { useMember } from "../../core/frame/member";
import { BrandHeader } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { useApi } from "../../core/service/useApi";
import { ResultsSection } from "../results/ResultsSection";
import { ComponentSummary } from "./ComponentSummary";
import { ProgressPanel } from "./ProgressPanel";
import { WeeklyCard } from "./WeeklyCard";

/** The progress route (`results`): practice progress, components and class-test results. */
export function ProgressScreen({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const api = useApi<{ student: "results" }>();
  const { schoolId } = useMember();
  const results = useScreenRead(
    async () => {
      const res = await api.student.results(schoolId);
      return res.ok ? ok(res.value.results) : res;
    },
    [api, schoolId],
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
