import { useId, useState } from "react";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ReteachSet } from "../../core/service/catalogue/teacherResults";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import { NO_FIGURE } from "../../core/reports/reportFigures";

type Calls = { teacherResults: "reteachSet" };

const joined = (list: readonly string[]) => (list.length === 0 ? NO_FIGURE : list.join(", "));

function SetView({ set }: { set: ReteachSet }) {
  const { t } = useI18n();
  if (set.chapterKeys.length + set.outcomeKeys.length + set.questionIds.length === 0)
    return <p className="vx-muted">{t("desktop.heatmap.reteachEmpty")}</p>;
  return (
    <div className="vx-stack-tight">
      <dl className="vx-reteach">
        <dt>{t("desktop.heatmap.chapters")}</dt>
        <dd data-testid="reteach-chapters">{joined(set.chapterKeys.map(chapterLabel))}</dd>
        <dt>{t("desktop.heatmap.outcomes")}</dt>
        <dd data-testid="reteach-outcomes">{joined(set.outcomeKeys)}</dd>
        <dt>{t("desktop.heatmap.questions")}</dt>
        <dd data-testid="reteach-questions">
          {t("desktop.heatmap.questionCount", { count: set.questionIds.length })}
        </dd>
      </dl>
      <p className="vx-muted">
        {t("desktop.heatmap.rule", {
          percent: set.rule.belowPercent,
          students: set.rule.minStudents,
        })}
      </p>
    </div>
  );
}

/** What to teach again in a class, over all its tests or one; its own read, its own errors. */
export function ReteachCard({
  classroomId,
  tests,
}: {
  classroomId: string;
  tests: readonly { assignmentId: string; title: string }[];
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const headingId = useId();
  const name = useId();
  const [scope, setScope] = useState<string | null>(null);
  // A chosen test that the heatmap no longer lists falls back to all tests.
  const chosen = scope !== null && tests.some((x) => x.assignmentId === scope) ? scope : null;
  const read = useScreenRead(
    () => api.teacherResults.reteachSet(member.schoolId, classroomId, chosen),
    [api, member.schoolId, classroomId, chosen],
  );
  const options: { id: string | null; title: string }[] = [
    { id: null, title: t("desktop.heatmap.allTests") },
    ...tests.map((x) => ({ id: x.assignmentId, title: x.title })),
  ];

  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="reteach-set">
      <h2 id={headingId}>{t("desktop.heatmap.reteach")}</h2>
      <fieldset className="vx-fieldset vx-reteach__scope" data-testid="reteach-scope">
        <legend>{t("desktop.heatmap.from")}</legend>
        {options.map((o) => (
          <label key={o.id ?? "all"} className="vx-choice">
            <input
              type="radio"
              name={name}
              checked={chosen === o.id}
              data-testid={`reteach-scope-${o.id ?? "all"}`}
              onChange={() => setScope(o.id)}
            />
            <span>{o.title}</span>
          </label>
        ))}
      </fieldset>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(set) => <SetView set={set} />}
      </ScreenReadView>
    </section>
  );
}
