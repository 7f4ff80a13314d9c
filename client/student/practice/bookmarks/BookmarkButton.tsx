import { useI18n } from "../../../core/i18n/I18nProvider";
import { useBookmarks } from "./BookmarksProvider";

/** The bookmark state's failure with "Try again", which reads the list afresh. */
export function BookmarkError() {
  const { t, errorText } = useI18n();
  const bookmarks = useBookmarks();
  if (!bookmarks?.error) return null;
  return (
    <div className="vx-notice vx-notice--danger vx-cluster" role="alert">
      <span>{errorText(bookmarks.error.code)}</span>
      <button
        type="button"
        className="vx-button vx-button--secondary"
        data-testid="retry-bookmarks"
        disabled={bookmarks.busy}
        onClick={bookmarks.reload}
      >
        {t("desktop.common.retry")}
      </button>
    </div>
  );
}

export interface BookmarkButtonProps {
  questionId: string;
  /** The question's number as the student sees it (1-based). */
  number: number;
  stem: string;
  testId: string;
}

/** Bookmarks a practice question, or takes the bookmark away. */
export function BookmarkButton({ questionId, number, stem, testId }: BookmarkButtonProps) {
  const { t } = useI18n();
  const bookmarks = useBookmarks();
  if (!bookmarks) return null;
  const on = bookmarks.ids.has(questionId);
  return (
    <button
      type="button"
      className="vx-button vx-button--ghost"
      data-testid={testId}
      aria-pressed={on}
      disabled={!bookmarks.ready || bookmarks.busy}
      onClick={() => void bookmarks.toggle(questionId, stem)}
    >
      {t(on ? "student.practice.bookmarked" : "student.practice.bookmark", { number })}
    </button>
  );
}
