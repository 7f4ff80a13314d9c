import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import { useMember } from "../../core/frame/member";
import { useApi } from "../../core/service/useApi";
import { progressView, type ChapterRow } from "./progressView";
import { RevisitCardView } from "./RevisitCard";

const percentText = (p: number | null) => (p === null ? "–" : `${p}%`);

// One bar per mock, oldest first; a bar is never shorter than 4 percent so a 0 still shows.
function MockTrend({ mocks, ungraded }: { mocks: number[]; ungraded: boolean }) {
  const { t } = useI18n();
  const width = 12;
  const gap = 6;
  return (
    <section className="vx-card vx-stack-tight" data-testid="mock-trend" aria-labelledby="vx-trend">
      <h2 id="vx-trend">{t("mobile.progress.trend.title")}</h2>
      {mocks.length === 0 ? (
        <p className="vx-muted">{t("mobile.progress.trend.empty")}</p>
      ) : (
        <figure className="vx-trend">
          <svg
            viewBox={`0 0 ${mocks.length * (width + gap)} 100`}
            className="vx-trend__bars"
            role="img"
            aria-label={t("mobile.progress.trend.label", {
              count: mocks.length,
              list: mocks.map((p) => `${p}%`).join(", "),
            })}
            preserveAspectRatio="none"
          >
            {mocks.map((p, i) => {
              const h = Math.max(4, Math.min(100, p));
              return (
                <rect
                  key={i}
                  x={i * (width + gap)}
                  y={100 - h}
                  width={width}
                  height={h}
                  className="vx-trend__bar"
                />
              );
            })}
          </svg>
          <figcaption className="vx-trend__labels" aria-hidden="true">
            {mocks.map((p, i) => (
              <span key={i}>{p}%</span>
            ))}
          </figcaption>
        </figure>
      )}
      {ungraded ? <p className="vx-muted">{t("mobile.progress.trend.ungraded")}</p> : null}
    </section>
  );
}

function ChapterTable({ rows }: { rows: ChapterRow[] }) {
  const { t } = useI18n();
  if (rows.length === 0) return <p className="vx-muted">{t("desktop.progress.noChapters")}</p>;
  return (
    <table className="vx-table" data-testid="progress-chapters">
      <caption>{t("desktop.progress.chapters")}</caption>
      <thead>
        <tr>
          <th scope="col">{t("desktop.progress.chapter")}</th>
          <th scope="col">{t("desktop.progress.latest")}</th>
          <th scope="col">{t("desktop.progress.best")}</th>
          <th scope="col">{t("desktop.progress.sessions")}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.chapterKey} data-testid={`progress-chapter-${row.chapterKey}`}>
            <th scope="row">
              {chapterLabel(row.chapterKey)}{" "}
              {row.revisit ? (
                <span className="vx-chip">{t("desktop.progress.revisitBadge")}</span>
              ) : null}
            </th>
            <td>{percentText(row.latest)}</td>
            <td>{percentText(row.best)}</td>
            <td>{row.sessions}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** The practice side of progress: the mock trend, the chapter to revisit and every chapter. */
export function ProgressPanel({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const api = useApi<{ progress: "summary" }>();
  const { schoolId } = useMember();
  const read = useScreenRead(() => api.progress.summary(schoolId), [api, schoolId], {
    remember: "student.progress.summary",
  });
  return (
    <section className="vx-stack" data-testid="progress-panel">
      <ScreenReadView state={read.state} reload={read.reload}>
        {(summary) => {
          const view = progressView(summary);
          return (
            <>
              <div className="vx-grid vx-progress-cards">
                <MockTrend mocks={view.mocks} ungraded={view.ungraded} />
                <RevisitCardView revisit={view.revisitNext} navigate={navigate} />
              </div>
              <ChapterTable rows={view.chapters} />
              <p className="vx-muted">{t("desktop.progress.scope")}</p>
            </>
          );
        }}
      </ScreenReadView>
    </section>
  );
}
