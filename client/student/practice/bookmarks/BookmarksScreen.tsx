import type { Navigate } from "../../../core/frame/routes";
import { useI18n } from "../../../core/i18n/I18nProvider";
import { textLang } from "../../results/TextBlock";
import { labelOf } from "../bookmarkLabels";
import { BookmarkError } from "./BookmarkButton";
import { useBookmarks } from "./BookmarksProvider";

/** The bookmarks route (`bookmarks`); needs a `BookmarksProvider` around it. */
export function BookmarksScreen({ navigate }: { navigate: Navigate }) {
  const { t } = useI18n();
  const bookmarks = useBookmarks();
  if (!bookmarks) return null;
  // The service's own stem first, then the label this device kept, then neutral wording.
  const titleOf = (questionId: string, stem: string | null) => {
    const own = (stem !== null ? labelOf(stem) : "") || bookmarks.labels[questionId];
    return own
      ? { text: own, lang: textLang(own) }
      : { text: t("desktop.student.bookmarks.unknown") };
  };
  return (
    <section className="vx-page vx-stack" data-testid="student-bookmarks">
      <h1>{t("desktop.student.bookmarks.title")}</h1>
      <p className="vx-muted">{t("desktop.student.bookmarks.lead")}</p>
      <div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          onClick={() => navigate({ name: "practice" })}
        >
          {t("desktop.student.bookmarks.practise")}
        </button>
      </div>
      <BookmarkError />
      {bookmarks.loading ? (
        <p className="vx-loading" role="status">
          {t("desktop.common.loading")}
        </p>
      ) : bookmarks.entries.length === 0 ? (
        bookmarks.error ? null : (
          <p className="vx-card" data-testid="bookmarks-empty">
            {t("desktop.student.bookmarks.empty")}
          </p>
        )
      ) : (
        <section className="vx-stack-tight" aria-labelledby="vx-bookmark-count">
          <h2 id="vx-bookmark-count" className="vx-chip">
            {t("desktop.student.bookmarks.count", { count: bookmarks.entries.length })}
          </h2>
          <ul className="vx-stack-tight vx-plain-list" data-testid="bookmark-list">
            {bookmarks.entries.map((entry) => {
              const title = titleOf(entry.questionId, entry.stem);
              return (
                <li
                  key={entry.questionId}
                  className="vx-card vx-row vx-bookmark"
                  data-testid={`bookmark-${entry.questionId}`}
                >
                  <span className="vx-bookmark__title" lang={title.lang}>
                    {title.text}
                  </span>
                  <button
                    type="button"
                    className="vx-button vx-button--ghost"
                    disabled={!bookmarks.ready || bookmarks.busy}
                    onClick={() => void bookmarks.toggle(entry.questionId)}
                  >
                    {t("desktop.student.bookmarks.remove")}
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      )}
    </section>
  );
}
