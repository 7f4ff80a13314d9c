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
  it("shows a storage image from the bytes the host fetched", async () => {
    const base64 = Buffer.from(png).toString("base64");
    const mediaFetch = vi.fn(async () => ({ contentType: "image/png", bodyBase64: base64 }));
    const images = createHostImageLoader({ mediaFetch });

    const local = await images.src("https://svc.test/demo-storage/logo?sig=1");
    expect(mediaFetch).toHaveBeenCalledWith("https://svc.test/demo-storage/logo?sig=1");
    expect(local).toBe(`data:image/png;base64,${base64}`);
    images.release(local);
  });

  it("rejects what the host refuses, so the caller shows its fallback", async () => {
    const images = createHostImageLoader({
      mediaFetch: () => Promise.reject("media: not an image"),
    });
    await expect(images.src("https://svc.test/x.svg")).rejects.toBe("media: not an image");
  });

  it.each(["data:image/png;base64,iVBORw0KGgo=", "blob:veridex-app://app/7"])(
    "leaves %s as it is",
    async (url) => {
      const mediaFetch = vi.fn();
      const images = createHostImageLoader({ mediaFetch });
      expect(await images.src(url)).toBe(url);
      expect(mediaFetch).not.toHaveBeenCalled();
    },
  );
});

describe("the page's image loader", () => {
  it("hands out a blob: URL and revokes it once, when the image goes", async () => {
    const urls = fakeUrls();
    const images = createImageLoader(async () => new Response(png, { status: 200 }), urls);
    const local = await images.src("https://demo.test/demo-storage/logo?sig=1");
    expect(new Uint8Array(await urls.blobs.get(local)!.arrayBuffer())).toEqual(png);
    images.release("blob:someone-elses");
    images.release(local);
    images.release(local);
    expect(urls.revokeObjectURL).toHaveBeenCalledTimes(1);
  });

  it("inside the host hands out a data: URL instead", async () => {
    const urls = fakeUrls();
    const images = createImageLoader(
      async () => new Response(png, { status: 200, headers: { "Content-Type": "image/png" } }),
      urls,
      "data",
    );
    const local = await images.src("https://demo.test/demo-storage/logo?sig=1");
    expect(local).toBe(`data:image/png;base64,${Buffer.from(png).toString("base64")}`);
    expect(urls.createObjectURL).not.toHaveBeenCalled();
  });

  it("rejects an answer that is not a success", async () => {
    const images = createImageLoader(async () => new Response("no", { status: 404 }), fakeUrls());
    await expect(images.src("https://demo.test/demo-storage/x")).rejects.toThrow("image 404");
  });
});
