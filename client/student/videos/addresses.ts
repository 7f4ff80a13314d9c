// Which outside addresses a video screen may load, and which image addresses it may show.
import { isDisplayableImage, mayLoadImage, secureUrl } from "../../core/ui/imageAddresses";

export { isDisplayableImage };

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

function onProviderHost(url: URL): boolean {
  const host = url.hostname.toLowerCase().replace(/\.$/, "");
  return PROVIDER_DOMAINS.some((domain) => host === domain || host.endsWith(`.${domain}`));
}

/** A thumbnail address worth handing to the image loader. */
export function mayLoadThumbnail(text: string): boolean {
  if (!mayLoadImage(text)) return false;
  const url = secureUrl(text);
  return url === null || !onProviderHost(url);
}

/** A stored video's address that the web view may fetch when the student presses play. */
export function isPlayableFileAddress(text: string): boolean {
  const url = secureUrl(text);
  return url !== null && !onProviderHost(url);
}

/** A source the video element may be given: what the page made itself, or storage over HTTPS. */
export function isAllowedVideoSource(src: string): boolean {
  return src.startsWith("blob:") || isPlayableFileAddress(src);
}
