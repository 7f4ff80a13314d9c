import type { ReactNode } from "react";
import { routeNamed } from "../../core/frame/routes";
import type { Navigate, PlainRouteName } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import {
  classTestAction,
  classTestStatus,
  statusKey,
  windowText,
  type ClassTestSummary,
} from "../classTests/status";
import { useClassTestDesk } from "../classTests/useClassTestDesk";
import type { ClassTestsDeps } from "../classTests/useClassTestDesk";
import { homeCounts, nextUp } from "./nextUp";
import "../desk.css";
import "./home.css";

const QUICK_LINKS: readonly { route: PlainRouteName; label: MessageKey }[] = [
  { route: "tests", label: "mobile.tabs.tests" },
  { route: "practice", label: "mobile.tabs.practice" },
  { route: "results", label: "mobile.tabs.progress" },
  { route: "bookmarks", label: "desktop.student.bookmarks.title" },
];

export interface HomeScreenProps {
  deps: ClassTestsDeps;
  navigate: Navigate;
  /** The practice and progress cards, shown under the quick links. */
  cards?: ReactNode;
}

/** The student's home route (`home`). */
export function HomeScreen({ deps, navigate, cards }: HomeScreenProps) {
  const { t } = useI18n();
  const { read, runner, start, showDetails, dialogs } = useClassTestDesk(deps, navigate);

  return (
    <section className="vx-page vx-stack" data-testid="student-home">
      <h1>{t("mobile.tabs.home")}</h1>
      <ActionErrorNotice error={runner.error} />
      <ScreenReadView state={read.state} reload={read.reload}>
        {(tests) => {
          const next = nextUp(tests);
          const counts = homeCounts(tests);
          return (
            <div className="vx-home-top">
              <NextUp
                test={next}
                busy={runner.busy}
                onDetails={showDetails}
                onStart={(test) => (test.openAttemptId ? void start(test) : showDetails(test))}
              />
              <dl
                className="vx-home-stats"
                data-testid="home-stats"
                aria-label={t("desktop.home.stats")}
              >
                <div className="vx-home-stat">
                  <dt>{t("desktop.home.statOpen")}</dt>
                  <dd>{counts.open}</dd>
                </div>
                <div className="vx-home-stat">
                  <dt>{t("desktop.home.statUpcoming")}</dt>
                  <dd>{counts.upcoming}</dd>
                </div>
              </dl>
            </div>
          );
        }}
      </ScreenReadView>
      <nav
        className="vx-cluster"
        data-testid="home-quick"
        aria-label={t("desktop.home.quickLinks")}
      >
        {QUICK_LINKS.map((link) => (
          <button
            key={link.route}
            type="button"
            className="vx-button"
            data-testid={`home-quick-${link.route}`}
            onClick={() => navigate(routeNamed(link.route))}
          >
            {t(link.label)}
          </button>
        ))}
      </nav>
      {cards}
      {dialogs}
    </section>
  );
}

function NextUp({
  test,
  busy,
  onDetails,
  onStart,
}: {
  test: ClassTestSummary | null;
  busy: boolean;
  onDetails(test: ClassTestSummary): void;
  onStart(test: ClassTestSummary): void;
}) {
  const { t, formatDateTime } = useI18n();
  if (test === null) {
    return (
      <div className="vx-card vx-home-next" data-testid="next-up">
        <p className="vx-eyebrow">{t("desktop.home.nextUp")}</p>
        <p>{t("desktop.home.nothingNext")}</p>
      </div>
    );
  }
  const status = classTestStatus(test);
  const action = classTestAction(test);
  return (
    <div className="vx-card vx-home-next vx-stack-tight" data-testid="next-up">
      <p className="vx-eyebrow">{t("desktop.home.nextUp")}</p>
      <h2 className="vx-home-next__title">{test.title}</h2>
      <p className="vx-cluster">
        <span className="vx-chip" data-status={status}>
          {t(statusKey[status])}
        </span>
        <span>{windowText(test, t, formatDateTime)}</span>
      </p>
      <p className="vx-cluster vx-muted">
        <span>{t("desktop.minutes", { minutes: test.durationMinutes + test.extraMinutes })}</span>
        <span>{t("desktop.home.questions", { count: test.items })}</span>
      </p>
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button"
          data-testid="next-details"
          onClick={() => onDetails(test)}
        >
          {t("desktop.home.viewDetails")}
        </button>
        {action ? (
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="next-start"
            disabled={busy}
            aria-busy={busy || undefined}
            onClick={() => onStart(test)}
          >
            {t(action === "resume" ? "desktop.tests.resume" : "desktop.tests.start")}
          </button>
        ) : null}
      </div>
    </div>
  );
}
