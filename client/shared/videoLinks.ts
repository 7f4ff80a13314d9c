// Recognises YouTube and Vimeo links. The result is rebuilt from our own constants and the
// validated id and hash alone, so nothing else of the pasted text (other hosts, paths, query
// members, fragments) can ever reach a frame's address.

export type VideoProvider = "youtube" | "vimeo";

export interface VideoLink {
  provider: VideoProvider;
  videoId: string;
  privacyHash: string | null;
  canonicalUrl: string;
  embedUrl: string;
}

export type VideoLinkProblem = "not_a_url" | "host_not_allowed" | "no_video_id";

export type VideoLinkResult =
  { ok: true; link: VideoLink } | { ok: false; problem: VideoLinkProblem };

export const YOUTUBE_WATCH = "https://www.youtube.com/watch";
export const YOUTUBE_EMBED = "https://www.youtube-nocookie.com/embed/";
export const VIMEO_SITE = "https://vimeo.com/";
export const VIMEO_PLAYER = "https://player.vimeo.com/video/";

/** The only origins an embedded player frame may show. */
export const EMBED_ORIGINS: readonly string[] = [
  "https://www.youtube-nocookie.com",
  "https://player.vimeo.com",
];

const YOUTUBE_SHORT_HOST = "youtu.be";
const YOUTUBE_HOSTS = new Set([
  "youtube.com",
  "www.youtube.com",
  "m.youtube.com",
  YOUTUBE_SHORT_HOST,
  "youtube-nocookie.com",
  "www.youtube-nocookie.com",
]);
const YOUTUBE_ID_SEGMENTS = new Set(["embed", "shorts", "live", "v"]);
const VIMEO_PLAYER_HOST = "player.vimeo.com";
const VIMEO_HOSTS = new Set(["vimeo.com", "www.vimeo.com", VIMEO_PLAYER_HOST]);
// Collections whose first number is the collection, not a video: the video is named after
// "video" or not at all.
const VIMEO_COLLECTIONS = new Set(["showcase", "album"]);

const YOUTUBE_ID = /^[A-Za-z0-9_-]{11}$/;
const VIMEO_ID = /^[0-9]{1,12}$/;
const VIMEO_HASH = /^[0-9a-f]{6,32}$/;
// A pasted link has no spaces or control characters; the URL parser would silently drop some.
function hasUnprintable(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code <= 0x20 || code === 0x7f) return true;
  }
  return false;
}

const refuse = (problem: VideoLinkProblem): VideoLinkResult => ({ ok: false, problem });

// The URL parser forgets a default port written out (":443"), so user info and ports are also
// looked for in the text as written.
function authorityAsWritten(text: string): string {
  const afterScheme = text.slice(text.indexOf(":") + 1).replace(/^[/\\]*/, "");
  const end = afterScheme.search(/[/\\?#]/);
  return end === -1 ? afterScheme : afterScheme.slice(0, end);
}

function segmentsOf(url: URL): string[] {
  return url.pathname.split("/").filter((segment) => segment !== "");
}

function youtube(url: URL): VideoLinkResult {
  const segments = segmentsOf(url);
  let id: string | null | undefined;
  if (url.hostname === YOUTUBE_SHORT_HOST) id = segments[0];
  else if (segments[0] === "watch") id = url.searchParams.get("v");
  else if (segments[0] !== undefined && YOUTUBE_ID_SEGMENTS.has(segments[0])) id = segments[1];
  if (!id || !YOUTUBE_ID.test(id)) return refuse("no_video_id");
  return {
    ok: true,
    link: {
      provider: "youtube",
      videoId: id,
      privacyHash: null,
      canonicalUrl: `${YOUTUBE_WATCH}?v=${id}`,
      embedUrl: `${YOUTUBE_EMBED}${id}?rel=0`,
    },
  };
}

function vimeoIdAt(url: URL): { id: string | undefined; hash: string | null | undefined } {
  const segments = segmentsOf(url);
  if (url.hostname === VIMEO_PLAYER_HOST) {
    return segments[0] === "video"
      ? { id: segments[1], hash: url.searchParams.get("h") }
      : { id: undefined, hash: null };
  }
  let at: number;
  if (segments[0] !== undefined && VIMEO_COLLECTIONS.has(segments[0])) {
    const marker = segments.indexOf("video");
    at = marker === -1 ? -1 : marker + 1;
  } else {
    at = segments.findIndex((segment) => VIMEO_ID.test(segment));
  }
  if (at === -1 || at >= segments.length) return { id: undefined, hash: null };
  return { id: segments[at], hash: segments[at + 1] ?? url.searchParams.get("h") };
}

function vimeo(url: URL): VideoLinkResult {
  const { id, hash } = vimeoIdAt(url);
  if (!id || !VIMEO_ID.test(id)) return refuse("no_video_id");
  const privacyHash = hash && VIMEO_HASH.test(hash) ? hash : null;
  return {
    ok: true,
    link: {
      provider: "vimeo",
      videoId: id,
      privacyHash,
      canonicalUrl: `${VIMEO_SITE}${id}${privacyHash ? `/${privacyHash}` : ""}`,
      embedUrl: `${VIMEO_PLAYER}${id}${privacyHash ? `?h=${privacyHash}` : ""}`,
    },
  };
}

/** A YouTube or Vimeo link as the player may show it, or why the text is not one. */
export function recogniseVideoLink(text: string): VideoLinkResult {
  const trimmed = typeof text === "string" ? text.trim() : "";
  if (trimmed === "" || hasUnprintable(trimmed)) return refuse("not_a_url");
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return refuse("not_a_url");
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") return refuse("not_a_url");
  const authority = authorityAsWritten(trimmed);
  if (url.username !== "" || url.password !== "" || url.port !== "") {
    return refuse("host_not_allowed");
  }
  if (authority.includes("@") || authority.includes(":")) return refuse("host_not_allowed");
  const host = url.hostname.toLowerCase();
  if (YOUTUBE_HOSTS.has(host)) return youtube(url);
  if (VIMEO_HOSTS.has(host)) return vimeo(url);
  return refuse("host_not_allowed");
}

/** The player address for a service's playback record, rebuilt by the recogniser; null when
 * the record does not name one video of the provider it claims. */
export function embedAddressOf(playback: {
  provider?: unknown;
  canonicalUrl?: unknown;
  embedUrl?: unknown;
}): string | null {
  for (const candidate of [playback.canonicalUrl, playback.embedUrl]) {
    if (typeof candidate !== "string") continue;
    const result = recogniseVideoLink(candidate);
    if (result.ok && result.link.provider === playback.provider) return result.link.embedUrl;
  }
  return null;
}
