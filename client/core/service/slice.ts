import type { Api, Media, Workspace } from "./catalogue";

// Which operations a screen calls, by group: `{ student: "journals" | "journalCsv" }`.
type Names<F> = { readonly [G in keyof F]?: keyof F[G] };

/**
 * A screen's share of a facade: the groups it names, each cut to the operations it calls, with
 * the catalogue's own arguments and results. The facade itself fits, so a route hands over the
 * container's, and a test fakes only what the screen calls.
 */
export type SliceOf<F, S extends Names<F>> = {
  readonly [G in keyof S & keyof F]: Pick<F[G], S[G] & keyof F[G]>;
};

/** The names of what a screen calls of `api`, by group. */
export type ApiNames = Names<Api>;

/** A screen's share of `api`. */
export type ApiSlice<S extends ApiNames> = SliceOf<Api, S>;

/** A screen's share of `media` (profile and gallery). */
export type MediaSlice<S extends Names<Omit<Media, "uploader">>> = SliceOf<Media, S>;

/** A screen's share of `workspace`, a single group. */
export type WorkspaceSlice<K extends keyof Workspace> = Pick<Workspace, K>;
