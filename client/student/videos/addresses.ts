// Which outside addresses a video screen may load, and which image addresses it may show.

import { fail, ok, type Result } from "../../core/result";

const IMAGE_DATA = /^data:image\/(png|jpeg|webp)[;,]/i;

// A provider's own images would tell the provider who is looking before anyone chose to play.
const PROVIDER_DOMAINS = [
  "youtube.com",
  "youtu.be",
  "youtube-nocookie.com",
  "ytimg.com",
  "ggpht.com",
  "googlevideo.com",
  "vimeo.com",
  "vimeocdn.com",
];

function secureUrl(text: string): URL | null {
  try {
    const url = new URL(text);
    return url.protocol === "https:" && url.username === "" && url.password === "" ? url : null;
  } catch {
    return null;
  }
}

function onProviderHost(url: URL): boolean {
  const host = url.hostname.toLowerCase().replace(/\.$/, "");
  return PROVIDER_DOMAINS.some((domain) => host === domain || host.endsWith(`.${domain}`));
}

/** A thumbnail address worth handing to the image loader. */
export function mayLoadThumbnail(text: string): boolean {
  if (IMAGE_DATA.test(text)) return true;
  const url = secureUrl(text);
  return url !== null && !onProviderHost(url);
}

/** What the image loader gave back, if an image element may show it. */
export function isDisplayableImage(src: string): boolean {
  return src.startsWith("blob:") || IMAGE_DATA.test(src);
}

/** A stored video's address that the web view may fetch when the student presses play. */
export function isPlayableFileAddress(text: string): boolean {
  const url = secureUrl(text);
  return url !== null && !onProviderHost(url);
}

/** The web view's own fetch plays a stored video straight from storage. */
export async function webFileSource(url: string): Promise<Result<string>> {
  return isPlayableFileAddress(url) ? ok(url) : fail("VIDEO_UNAVAILABLE", null);
}

// The desktop app's media scheme: addresses it minted for a storage file.
const HOST_MEDIA = "veridex-media://media/";

/** A source the video element may be given: storage over HTTPS, or the desktop app's media road. */
export function isAllowedVideoSource(src: string): boolean {
  return src.startsWith(HOST_MEDIA) || isPlayableFileAddress(src);
}
