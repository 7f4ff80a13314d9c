import { createPageVideos, desktopVideos } from "./videos";

describe("video sources", () => {
  it("inside the app are unsupported, with nothing fetched", async () => {
    expect(await desktopVideos.src("https://svc.test/demo-storage/v.mp4?sig=1")).toEqual({
      kind: "unsupported",
    });
  });

  it("in a browser play the stored bytes from a blob: URL, revoked once when the player goes", async () => {
    const bytes = Uint8Array.from([0x1a, 0x45, 0xdf, 0xa3]);
    const urls = {
      createObjectURL: vi.fn(() => "blob:demo/1"),
      revokeObjectURL: vi.fn(),
    };
    const videos = createPageVideos(
      async () => new Response(bytes, { status: 200, headers: { "Content-Type": "video/webm" } }),
      urls,
    );
    expect(await videos.src("https://demo.test/demo-storage/v.webm?sig=1")).toEqual({
      kind: "ready",
      src: "blob:demo/1",
    });
    videos.release("blob:demo/1");
    videos.release("blob:demo/1");
    expect(urls.revokeObjectURL).toHaveBeenCalledTimes(1);
    const expired = createPageVideos(async () => new Response("", { status: 403 }), urls);
    await expect(expired.src("https://demo.test/demo-storage/v.webm?sig=old")).rejects.toThrow();
  });
});
