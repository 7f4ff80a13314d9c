import type { HostBinding } from "../host/binding";
import type { ImageLoader } from "./appDeps";

type PlainFetch = (input: string) => Promise<Response>;
type ObjectUrls = Pick<typeof URL, "createObjectURL" | "revokeObjectURL">;

// Addresses the page can show as they are: what it made itself and inline images.
function isLocal(url: string): boolean {
  return url.startsWith("blob:") || url.startsWith("data:");
}

// Hands out object URLs for image bytes and revokes each one when its image goes.
function objectUrlLoader(load: (url: string) => Promise<Blob>, urls: ObjectUrls): ImageLoader {
  const made = new Set<string>();
  return {
    async src(url) {
      if (isLocal(url)) return url;
      const local = urls.createObjectURL(await load(url));
      made.add(local);
      return local;
    },
    release(url) {
      if (!made.delete(url)) return;
      urls.revokeObjectURL(url);
    },
  };
}

/** Images fetched by the page's own fetch (the browser, or the demo's in-page service). */
export function createImageLoader(
  fetchImage: PlainFetch = (input) => globalThis.fetch(input),
  urls: ObjectUrls = URL,
): ImageLoader {
  return objectUrlLoader(async (url) => {
    const response = await fetchImage(url);
    if (response.status < 200 || response.status > 299) {
      throw new Error(`image ${response.status}`);
    }
    return response.blob();
  }, urls);
}

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/**
 * Inside the host the page can reach no storage itself: the host fetches the image (storage
 * origins only, PNG, JPEG or WebP, at most 2 MiB) and the page shows it from a blob: URL. A refusal
 * rejects, and the caller shows its fallback.
 */
export function createHostImageLoader(
  host: Pick<HostBinding, "mediaFetch">,
  urls: ObjectUrls = URL,
): ImageLoader {
  return objectUrlLoader(async (url) => {
    const { contentType, bodyBase64 } = await host.mediaFetch(url);
    return new Blob([bytesOf(bodyBase64)], { type: contentType });
  }, urls);
}

export const passThroughImages: ImageLoader = {
  src: async (url) => url,
  release: () => undefined,
};
