import type { HostBinding } from "../host/binding";
import type { ImageLoader } from "./appDeps";

type PlainFetch = (input: string) => Promise<Response>;
type ObjectUrls = Pick<typeof URL, "createObjectURL" | "revokeObjectURL">;

/**
 * How a loaded image is handed to the page: a blob: URL in a browser; a data: URL inside the host,
 * whose web view loads no blob: image under the app's own (local) scheme.
 */
export type ImageForm = "blob" | "data";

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

async function dataUrlOf(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = "";
  // In slices: one call per byte would be slow, one call for all would overflow the stack.
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return `data:${blob.type || "application/octet-stream"};base64,${btoa(text)}`;
}

// Data URLs hold their bytes themselves: nothing to revoke.
function dataUrlLoader(load: (url: string) => Promise<string>): ImageLoader {
  return {
    src: async (url) => (isLocal(url) ? url : load(url)),
    release: () => undefined,
  };
}

/** Images fetched by the page's own fetch (the browser, or the demo's in-page service). */
export function createImageLoader(
  fetchImage: PlainFetch = (input) => globalThis.fetch(input),
  urls: ObjectUrls = URL,
  form: ImageForm = "blob",
): ImageLoader {
  const load = async (url: string) => {
    const response = await fetchImage(url);
    if (response.status < 200 || response.status > 299) {
      throw new Error(`image ${response.status}`);
    }
    return response.blob();
  };
  if (form === "data") return dataUrlLoader(async (url) => dataUrlOf(await load(url)));
  return objectUrlLoader(load, urls);
}

/**
 * Inside the host the page can reach no storage itself: the host fetches the image (storage
 * origins only, PNG, JPEG or WebP by type and first bytes, at most 2 MiB) and the page shows it
 * from a data: URL. A refusal rejects, and the caller shows its fallback.
 */
export function createHostImageLoader(host: Pick<HostBinding, "mediaFetch">): ImageLoader {
  return dataUrlLoader(async (url) => {
    const { contentType, bodyBase64 } = await host.mediaFetch(url);
    return `data:${contentType};base64,${bodyBase64}`;
  });
}

export const passThroughImages: ImageLoader = {
  src: async (url) => url,
  release: () => undefined,
};
