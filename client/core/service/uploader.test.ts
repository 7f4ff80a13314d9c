import { createUploader, type UploadGrant } from "./uploader";

const grant: UploadGrant = {
  uploadKey: "k1",
  upload: {
    url: "https://storage.test/put/1",
    method: "PUT",
    headers: { "Content-Type": "image/png" },
    expiresInSeconds: 600,
  },
};

describe("uploader.put", () => {
  it("sends the bytes with the grant's method and headers only, and reports completion", async () => {
    const transport = vi.fn(
      async (_input: RequestInfo | URL, _init?: RequestInit) => new Response(null, { status: 200 }),
    );
    const progress = vi.fn();
    const file = new Blob(["png"], { type: "image/png" });
    const result = await createUploader(transport).put(grant, file, progress);
    expect(result).toEqual({ ok: true, value: undefined });
    expect(transport).toHaveBeenCalledWith("https://storage.test/put/1", {
      method: "PUT",
      headers: { "Content-Type": "image/png" },
      body: file,
    });
    expect(progress).toHaveBeenCalledWith(1);
  });

  it.each([
    [
      "a refusal",
      async () => new Response("denied", { status: 403 }),
      { code: "UPLOAD_FAILED", status: 403 },
    ],
    [
      "a transport failure",
      () => Promise.reject(new TypeError("Failed to fetch")),
      { code: null, status: null },
    ],
  ])("maps %s", async (_, respond, error) => {
    const progress = vi.fn();
    const result = await createUploader(respond).put(grant, new Blob(["x"]), progress);
    expect(result).toEqual({ ok: false, error });
    expect(progress).not.toHaveBeenCalled();
  });
});
