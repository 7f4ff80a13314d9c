import { createHostImageLoader, createImageLoader } from "./images";

function fakeUrls() {
  const blobs = new Map<string, Blob>();
  let next = 0;
  return {
    blobs,
    createObjectURL: vi.fn((blob: Blob) => {
      next += 1;
      const url = `blob:veridex-app://app/${next}`;
      blobs.set(url, blob);
      return url;
    }),
    revokeObjectURL: vi.fn((url: string) => {
      blobs.delete(url);
    }),
  };
}

const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0xff, 0x00]);

describe("the host's image loader", () => {
  it("shows a storage image from its bytes and revokes the address when the image goes", async () => {
    const urls = fakeUrls();
    const mediaFetch = vi.fn(async () => ({
      contentType: "image/png",
      bodyBase64: Buffer.from(png).toString("base64"),
    }));
    const images = createHostImageLoader({ mediaFetch }, urls);

    const local = await images.src("https://svc.test/demo-storage/logo?sig=1");
    expect(mediaFetch).toHaveBeenCalledWith("https://svc.test/demo-storage/logo?sig=1");
    const blob = urls.blobs.get(local)!;
    expect(blob.type).toBe("image/png");
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(png);

    images.release("blob:someone-elses");
    expect(urls.revokeObjectURL).not.toHaveBeenCalled();
    images.release(local);
    images.release(local);
    expect(urls.revokeObjectURL).toHaveBeenCalledTimes(1);
    expect(urls.blobs.size).toBe(0);
  });

  it("rejects what the host refuses, so the caller shows its fallback", async () => {
    const images = createHostImageLoader(
      {
        mediaFetch: () => Promise.reject("media: not an image"),
      },
      fakeUrls(),
    );
    await expect(images.src("https://svc.test/x.svg")).rejects.toBe("media: not an image");
  });

  it.each(["data:image/png;base64,iVBORw0KGgo=", "blob:veridex-app://app/7"])(
    "leaves %s as it is",
    async (url) => {
      const mediaFetch = vi.fn();
      const urls = fakeUrls();
      const images = createHostImageLoader({ mediaFetch }, urls);
      expect(await images.src(url)).toBe(url);
      images.release(url);
      expect(mediaFetch).not.toHaveBeenCalled();
      expect(urls.revokeObjectURL).not.toHaveBeenCalled();
    },
  );
});

describe("the page's image loader", () => {
  it("rejects an answer that is not a success", async () => {
    const images = createImageLoader(async () => new Response("no", { status: 404 }), fakeUrls());
    await expect(images.src("https://demo.test/demo-storage/x")).rejects.toThrow("image 404");
  });
});
