/** What a `<video>` element can play for an uploaded file's address. */
export type VideoSource = { kind: "ready"; src: string } | { kind: "unsupported" };

export interface VideoSources {
  /** A source for the player, or "unsupported" where uploaded files cannot play at all. */
  src(url: string): Promise<VideoSource>;
  /** Frees what `src` made; sources it did not make are left alone. */
  release(src: string): void;
}

/**
 * Inside the host uploaded videos cannot play: the page may load media only from its own origin,
 * and the web view's player opens no address the host could serve them under (it plays http(s),
 * blob and data only). Screens show that plainly and offer no retry.
 */
export const desktopVideos: VideoSources = {
  src: async () => ({ kind: "unsupported" }),
  release: () => undefined,
};

type ObjectUrls = Pick<typeof URL, "createObjectURL" | "revokeObjectURL">;

/** In a browser: the file's bytes through the page's own fetch (the demo's in-page storage). */
export function createPageVideos(
  fetchVideo: (url: string) => Promise<Response>,
  urls: ObjectUrls = URL,
): VideoSources {
  const made = new Set<string>();
  return {
    async src(url) {
      const response = await fetchVideo(url);
      if (response.status < 200 || response.status > 299)
        throw new Error(`video ${response.status}`);
      const local = urls.createObjectURL(await response.blob());
      made.add(local);
      return { kind: "ready", src: local };
    },
    release(src) {
      if (made.delete(src)) urls.revokeObjectURL(src);
    },
  };
}
