import { useCallback, useState } from "react";
import type { Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import type { AttemptRecord } from "../../core/service/catalogue/records";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import type { ApiSlice } from "../../core/service";
import { answeredOf, mergePage } from "./history";

const PAGE = 10;

interface Shown {
  attempts: AttemptRecord[];
  cursor: string | null;
}

export interface PastPracticeDeps {
  api: ApiSlice<{ student: "attemptHistory" }>;
  schoolId: string;
}

/**
 * Finished practice, newest first, one page at a time. Reading the first page again forgets the
 * pages loaded after it, and a further page that arrives after that is dropped.
 */
export function usePastPractice(deps: PastPracticeDeps) {
  const first = useScreenRead(
    async () => {
      const res = await deps.api.student.attemptHistory(deps.schoolId, {
        purpose: "practice",
        state: "closed",
        limit: PAGE,
      });
      return res.ok ? ok({ attempts: res.value.attempts, cursor: res.value.nextAfter }) : res;
    },
    [deps],
    { remember: "student.practice.past" },
  );
  const firstPage = first.state.kind === "ready" ? first.state.value : null;
  // Further pages belong to the first page they followed; a new first page starts afresh.
  const [more, setMore] = useState<{
    of: Shown;
    shown: Shown;
    loading: boolean;
    error: { code: string | null } | null;
  } | null>(null);
  const current = firstPage !== null && more?.of === firstPage ? more : null;
  const shown: Shown | null = firstPage === null ? null : (current?.shown ?? firstPage);
  const loadingMore = current?.loading ?? false;
  const moreError = current?.error ?? null;

  const loadMore = useCallback(async () => {
    if (loadingMore || shown === null || shown.cursor === null || firstPage === null) return;
    const base = firstPage;
    const from = shown;
    setMore({ of: base, shown: from, loading: true, error: null });
    const res = await deps.api.student.attemptHistory(deps.schoolId, {
      purpose: "practice",
      state: "closed",
      limit: PAGE,
      after: from.cursor,
    });
    // Keyed to the first page it followed: once that list is read again, this page is dropped.
    setMore(
      res.ok
        ? {
            of: base,
            shown: {
              attempts: mergePage(from.attempts, res.value.attempts),
              cursor: res.value.nextAfter,
            },
            loading: false,
            error: null,
          }
        : { of: base, shown: from, loading: false, error: { code: res.error.code } },
    );
  }, [deps, firstPage, shown, loadingMore]);

  const reload = useCallback(() => {
    setMore(null);
    first.reload();
  }, [first]);

  return { state: first.state, shown, reload, loadMore, loadingMore, moreError };
}

export function PastPractice({ deps, navigate }: { deps: PastPracticeDeps; navigate: Navigate }) {
  const { t, errorText, formatDateTime } = useI18n();
  const past = usePastPractice(deps);
  return (
    <section
      className="vx-stack-tight"
      aria-labelledby="vx-past-practice"
      data-testid="practice-history"
    >
      <h2 id="vx-past-practice">{t("practice.history.title")}</h2>
      <ScreenReadView state={past.state} reload={past.reload}>
        {() =>
          past.shown === null || past.shown.attempts.length === 0 ? (
            <p className="vx-muted">{t("practice.history.empty")}</p>
          ) : (
            <>
              <ul className="vx-stack-tight vx-plain-list">
                {past.shown.attempts.map((attempt) => {
                  const { answered, total } = answeredOf(attempt);
                  const when = attempt.closedAt ?? attempt.startedAt;
                  return (
                    <li key={attempt.id}>
                      <button
                        type="button"
                        className="vx-button vx-button--ghost vx-practice-row"
                        data-testid={`history-${attempt.id}`}
                        onClick={() =>
                          navigate({
                            name: "receipt",
                            params: { attemptId: attempt.id, purpose: "practice" },
                          })
                        }
                      >
                        {t("practice.history.row", {
                          answered,
                          total,
                          date: when ? formatDateTime(when) : "",
                        })}
                      </button>
                    </li>
                  );
                })}
              </ul>
              {past.moreError ? (
                <p className="vx-notice vx-notice--danger" role="alert">
                  {errorText(past.moreError.code)}
                </p>
              ) : null}
              {past.shown.cursor !== null ? (
                <div>
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid="history-more"
                    disabled={past.loadingMore}
                    aria-busy={past.loadingMore || undefined}
                    onClick={() => void past.loadMore()}
                  >
                    {t("practice.history.more")}
                  </button>
                </div>
              ) : null}
            </>
          )
        }
      </ScreenReadView>
    </section>
  );
}
