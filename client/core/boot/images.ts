import type { ImageLoader } from "./appDeps";

type PlainFetch = (input: string) => Promise<Response>;

// Inside the host the page may reach only the command bridge, so every remote image fails here
// and its caller shows its fallback; that is intended.
export function createImageLoader(
  fetchImage: PlainFetch = (input) => globalThis.fetch(input),
  urls: Pick<typeof URL, "createObjectURL" | "revokeObjectURL"> = URL,
): ImageLoader {
  const made = new Set<string>();
  return {
    async src(url) {
      const response = await fetchImage(url);
      if (response.status < 200 || response.status > 299) {
        throw new Error(`image ${response.status}`);
      }
      const local = urls.createObjectURL(await response.blob());
      made.add(local);
      return local;
    },
    release(url) {
      if (!made.delete(url)) return;
      urls.revokeObjectURL(url);
    },
  };
}

export const passThroughImages: ImageLoader = {
  src: async (url) => url,
  release: () => undefined,
};
