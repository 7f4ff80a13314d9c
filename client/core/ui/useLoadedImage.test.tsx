import { act, renderHook, waitFor } from "@testing-library/react";
import type { ImageLoader } from "../boot/appDeps";
import { useLoadedImage } from "./useLoadedImage";

function loader(src: (url: string) => Promise<string>) {
  const released: string[] = [];
  const images: ImageLoader = { src: vi.fn(src), release: (url) => void released.push(url) };
  return { images, released };
}

const any = () => true;

describe("an image through the image loader", () => {
  it("shows what the loader made, falls back once the element cannot draw it, and releases it when it goes", async () => {
    const { images, released } = loader(async (url) => `blob:${url}`);
    const { result, unmount } = renderHook(() => useLoadedImage(images, "https://s/a.png", any));
    expect(result.current).toBeNull();
    await waitFor(() => expect(result.current?.src).toBe("blob:https://s/a.png"));
    act(() => result.current!.onError());
    expect(result.current).toBeNull();
    unmount();
    expect(released).toEqual(["blob:https://s/a.png"]);
  });

  it.each<[string, ImageLoader["src"], (url: string) => boolean, (src: string) => boolean]>([
    ["the loader refuses it", () => Promise.reject(new Error("media: busy")), any, any],
    ["the address may not be loaded", async (url) => url, () => false, any],
    ["what came back may not be shown", async () => "https://elsewhere/x.png", any, () => false],
  ])("keeps the fallback when %s", async (_, src, mayLoad, mayShow) => {
    const { images } = loader(src);
    const { result } = renderHook(() =>
      useLoadedImage(images, "https://s/a.png", mayLoad, mayShow),
    );
    await act(async () => {
      await Promise.resolve();
    });
    expect(result.current).toBeNull();
  });

  it("has nothing to load without an address", () => {
    const { images } = loader(async (url) => url);
    const { result } = renderHook(() => useLoadedImage(images, null, any));
    expect(result.current).toBeNull();
    expect(images.src).not.toHaveBeenCalled();
  });
});
