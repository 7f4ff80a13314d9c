import { useState } from "react";
import type { MessageKey } from "../../core/i18n/catalog";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { ResultSummary } from "../../core/service/catalogue/student";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import type { LoadState } from "../../core/ui/useScreenRead";
import { ReleasedResult } from "./ReleasedResult";
import {
  resultStateOf,
  resultsSummary,
  scoreOf,
  type ResultState,
  type ResultsSummary,
} from "./summary";

// A circle of circumference 100, so the filled arc's length is the percent itself.
function Ring({ percent, label }: { percent: number; label: string }) {
  const shown = Math.round(percent);
  const arc = Math.max(0, Math.min(100, shown));
  const text = `${shown}%`;
  return (
    <figure className="vx-ring" data-testid="results-average">
      <svg viewBox="0 0 36 36" className="vx-ring__dial" aria-hidden="true">
        <circle className="vx-ring__track" cx="18" cy="18" r="15.9155" />
        <circle
          className="vx-ring__arc"
          cx="18"
          cy="18"
          r="15.9155"
          strokeDasharray={`${arc} 100`}
          transform="rotate(-90 18 18)"
        />
        <text x="18" y="20.5" textAnchor="middle" className="vx-ring__value">
          {text}
        </text>
      </svg>
      <figcaption>
        {label} <strong>{text}</strong>
      </figcaption>
    </figure>
  );
}

function Summary({ summary }: { summary: ResultsSummary }) {
  const { t } = useI18n();
  return (
    <div className="vx-results-summary vx-cluster" data-testid="results-summary">
      <Ring percent={summary.average} label={t("desktop.results.average")} />
      <dl className="vx-tiles">
        <div className="vx-tile">
          <dt>{t("desktop.results.released")}</dt>
          <dd data-testid="results-released">{summary.released}</dd>
        </div>
        <div className="vx-tile">
          <dt>{t("desktop.results.pending")}</dt>
          <dd data-testid="results-pending">{summary.awaiting}</dd>
        </div>
        {summary.missed > 0 ? (
          <div className="vx-tile">
            <dt>{t("desktop.results.missed")}</dt>
            <dd data-testid="results-missed">{summary.missed}</dd>
          </div>
        ) : null}
        <div className="vx-tile">
          <dt>{t("desktop.results.best")}</dt>
          <dd data-testid="results-best">{`${summary.best}%`}</dd>
        </div>
      </dl>
    </div>
  );
}

const CHIP: Record<ResultState, { status: string; label: MessageKey }> = {
  released: { status: "released", label: "desktop.results.released" },
  awaiting: { status: "pending", label: "desktop.results.pending" },
  missed: { status: "missed", label: "desktop.results.missed" },
};

function ResultRows({ results }: { results: readonly ResultSummary[] }) {
  const { t } = useI18n();
  const [open, setOpen] = useState<string | null>(null);
  return (
    <ul className="vx-stack-tight vx-plain-list" data-testid="results-list">
      {results.map((r) => {
        // One reading of the state for the chip, the text and the toggle, as for the summary.
        const state = resultStateOf(r);
        const score = scoreOf(r);
        const released = state === "released";
        const isOpen = open === r.assignmentId;
        const panel = `vx-result-${r.assignmentId}`;
        return (
          <li
            key={r.assignmentId}
            className="vx-card vx-stack-tight"
            data-testid={`result-${r.assignmentId}`}
          >
            <div className="vx-row vx-result-row">
              <span className="vx-chip" data-status={CHIP[state].status}>
                {t(CHIP[state].label)}
              </span>
              <span className="vx-result-row__title">{r.title}</span>
              <span data-testid={`result-score-${r.assignmentId}`}>
                {score
                  ? t("desktop.results.score", score)
                  : state === "awaiting"
                    ? t("desktop.results.notReleased")
                    : null}
              </span>
              {released ? (
                <button
                  type="button"
                  className="vx-button vx-button--secondary"
                  data-testid={`result-open-${r.assignmentId}`}
                  aria-expanded={isOpen}
                  aria-controls={panel}
                  onClick={() => setOpen(isOpen ? null : r.assignmentId)}
                >
                  {t("desktop.results.review")}
                </button>
              ) : null}
            </div>
            {isOpen ? (
              <div id={panel}>
                <ReleasedResult assignmentId={r.assignmentId} />
              </div>
            ) : null}
          </li>
        );
      })}
    </ul>
  );
}

/** Class-test results: the summary over released ones and a row per test, released or not. */
export function ResultsSection({
  state,
  reload,
}: {
  state: LoadState<ResultSummary[]>;
  reload(): void;
}) {
  const { t } = useI18n();
  return (
    <section className="vx-stack-tight" aria-labelledby="vx-results">
      <h2 id="vx-results">{t("desktop.results.title")}</h2>
      <ScreenReadView state={state} reload={reload}>
        {(results) => {
          if (results.length === 0) return <p className="vx-muted">{t("desktop.results.empty")}</p>;
          const summary = resultsSummary(results);
          return (
            <>
              {summary ? <Summary summary={summary} /> : null}
              <ResultRows results={results} />
            </>
          );
        }}
      </ScreenReadView>
    </section>
  );
}
