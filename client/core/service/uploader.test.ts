import type { UploadProgress } from "../host/types";
import {
  createUploader,
  hostUploadRoad,
  UPLOAD_CHUNK_BYTES,
  type HostUploads,
  type UploadGrant,
  type UploadTarget,
} from "./uploader";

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

describe("the host's upload road", () => {
  // A host that keeps what it is handed, in order, and answers as told.
  function fakeHost(
    answers: { begin?: unknown; chunk?: unknown; finish?: unknown; sentReports?: number[] } = {},
  ) {
    const chunks: { offset: number; bytes: Buffer }[] = [];
    const listeners = new Set<(p: UploadProgress) => void>();
    const aborted: string[] = [];
    const host: HostUploads = {
      uploadBegin: vi.fn(async () => {
        if (answers.begin) throw answers.begin;
        return { uploadId: "up_1" };
      }),
      uploadChunk: vi.fn(async (_id: string, offset: number, data: ArrayBuffer) => {
        if (answers.chunk) throw answers.chunk;
        chunks.push({ offset, bytes: Buffer.from(data) });
        return { received: offset };
      }),
      uploadFinish: vi.fn(async (id: string) => {
        const total = chunks.reduce((n, c) => n + c.bytes.length, 0);
        for (const sent of answers.sentReports ?? []) {
          for (const l of listeners) l({ uploadId: "up_other", sent: 1, total: 1 });
          for (const l of listeners) l({ uploadId: id, sent, total });
        }
        if (typeof answers.finish === "string") throw answers.finish;
        return { status: (answers.finish as number | undefined) ?? 200 };
      }),
      uploadAbort: vi.fn(async (id: string) => {
        aborted.push(id);
      }),
      onUploadProgress: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    };
    return { host, chunks, aborted, listeners };
  }

  const target: UploadTarget = {
    url: "https://svc.test/demo-storage/k1?sig=abc",
    method: "PUT",
    headers: { "Content-Type": "application/octet-stream" },
    expiresInSeconds: 600,
  };

  it("hands a binary file over in order, in chunks, byte for byte, with real progress", async () => {
    const size = 2 * UPLOAD_CHUNK_BYTES + 1234;
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i += 1) bytes[i] = (i * 131 + 7) | 0x80;
    const { host, chunks, listeners } = fakeHost({ finish: 201, sentReports: [size / 2, size] });
    const progress: number[] = [];
    const result = await hostUploadRoad(host)(target, new Blob([bytes]), (f) => progress.push(f));

    expect(result).toEqual({ ok: true, value: undefined });
    expect(host.uploadBegin).toHaveBeenCalledWith({
      url: target.url,
      method: "PUT",
      headers: { "Content-Type": "application/octet-stream" },
      length: size,
    });
    expect(chunks.map((c) => c.offset)).toEqual([0, UPLOAD_CHUNK_BYTES, 2 * UPLOAD_CHUNK_BYTES]);
    expect(Buffer.concat(chunks.map((c) => c.bytes)).equals(Buffer.from(bytes))).toBe(true);
    // Bytes, never a Blob or File: the web view's host side cannot take those as a body.
    for (const [, , data] of vi.mocked(host.uploadChunk).mock.calls) {
      expect(Object.prototype.toString.call(data)).toBe("[object ArrayBuffer]");
    }
    expect(progress[0]).toBe(0);
    expect(progress.at(-1)).toBe(1);
    expect(progress).toEqual([...progress].sort((a, b) => a - b));
    // Handing over is half the way; the host's own reports carry it the rest.
    expect(progress).toContain(0.5);
    expect(progress).toContain(0.75);
    expect(listeners.size).toBe(0);
  });

  it("sends an empty file as a begin and a finish", async () => {
    const { host, chunks } = fakeHost();
    const result = await hostUploadRoad(host)(target, new Blob([]));
    expect(result.ok).toBe(true);
    expect(chunks).toEqual([]);
    expect(host.uploadFinish).toHaveBeenCalledWith("up_1");
  });

  it.each([
    ["a refused origin", { begin: "upload: origin not allowed" }, "UPLOAD_FAILED", null],
    [
      "a forbidden header",
      { begin: "upload: header not allowed: Authorization" },
      "UPLOAD_FAILED",
      null,
    ],
    ["an oversize file", { begin: "upload: too large" }, "UPLOAD_FAILED", null],
    ["a third upload", { begin: "upload: too many uploads" }, "UPLOAD_FAILED", null],
    ["a refused chunk", { chunk: "upload: chunk out of order" }, "UPLOAD_FAILED", null],
    ["a bridge refusal", { begin: "bridge: file commands not available" }, "UPLOAD_FAILED", null],
    ["storage refusing", { finish: 403 }, "UPLOAD_FAILED", 403],
    [
      "storage refusing before the last chunk",
      { chunk: "upload: status 403" },
      "UPLOAD_FAILED",
      403,
    ],
    ["a transport failure", { finish: "upload: offline" }, null, null],
  ])("maps %s", async (_, answers, code, status) => {
    const { host } = fakeHost(answers);
    const progress: number[] = [];
    const result = await hostUploadRoad(host)(target, new Blob(["a,b\n"]), (f) => progress.push(f));
    expect(result).toEqual({ ok: false, error: { code, status } });
    expect(progress).not.toContain(1);
  });

  it("frees the host's upload when the file cannot be read", async () => {
    const { host, aborted } = fakeHost();
    const unreadable = () => Promise.reject(new DOMException("gone", "NotReadableError"));
    const result = await hostUploadRoad(host, unreadable)(target, new Blob(["x"]));
    expect(result).toEqual({ ok: false, error: { code: "UPLOAD_FAILED", status: null } });
    expect(aborted).toEqual(["up_1"]);
  });
});
