import { createContext, useContext, useEffect, useMemo, useSyncExternalStore } from "react";
import type { ReactNode } from "react";
import { useAppDeps } from "../../../core/boot/ServicesProvider";
import { useMember } from "../../../core/frame/member";
import { useApi } from "../../../core/service/useApi";
import { BookmarkState, type BookmarkSnapshot } from "./bookmarkState";

const BookmarksContext = createContext<BookmarkState | null>(null);

/** One school's bookmark state for the screen inside; it goes when the screen or school does. */
export function BookmarksProvider({ children }: { children?: ReactNode }) {
  const api = useApi<{ bookmarks: "list" | "set" }>();
  const { store } = useAppDeps();
  const { schoolId } = useMember();
  const state = useMemo(
    () => new BookmarkState(api.bookmarks, store, schoolId),
    [api, store, schoolId],
  );
  useEffect(() => () => state.close(), [state]);
  return <BookmarksContext.Provider value={state}>{children}</BookmarksContext.Provider>;
}

export interface Bookmarks extends BookmarkSnapshot {
  toggle(questionId: string, stem?: string): Promise<boolean>;
  reload(): void;
}

/** The bookmark state, read on first use; null outside a provider (nothing to bookmark there). */
export function useBookmarks(): Bookmarks | null {
  const state = useContext(BookmarksContext);
  const fallback = useMemo(() => ({ subscribe: () => () => {}, snapshot: () => null }), []);
  const snap = useSyncExternalStore(
    state?.subscribe ?? fallback.subscribe,
    state?.snapshot ?? fallback.snapshot,
  );
  useEffect(() => state?.start(), [state]);
  return useMemo(
    () =>
      state && snap
        ? {
            ...snap,
            toggle: (questionId: string, stem?: string) => state.toggle(questionId, stem),
            reload: () => void state.reload(),
          }
        : null,
    [state, snap],
  );
}
