// @vitest-environment node
import { createHash } from "node:crypto";
import { createUploader } from "../../core/service/uploader";
import { createDemoWorkspace, DEMO_BASE_URL } from "../index";
import { startDemoServer } from "../server";
import { demoStorage } from "./storage";

// Bytes no text road would carry: invalid UTF-8 throughout, and a UTF-8 byte-order mark.
function binary(size: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 37 + 11) | 0x80;
  bytes.set([0xef, 0xbb, 0xbf], 0);
  return bytes;
}

const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

describe("demo storage in the page", () => {
  function setUp() {
    let now = Date.parse("2026-07-01T04:30:00Z");
    const ws = createDemoWorkspace({ inspector: false, now: () => now });
    const storage = demoStorage(ws.world);
    const put = (url: string, body: BodyInit, type = "application/octet-stream") =>
      ws.fetch(url, { method: "PUT", headers: { "Content-Type": type }, body });
    return { ws, storage, put, later: (ms: number) => (now += ms) };
  }

  it("keeps an upload byte for byte and serves it back only at a signed address", async () => {
    const { ws, storage } = setUp();
    const bytes = binary(300_000);
    const grant = storage.grant(DEMO_BASE_URL, {
      folder: "imports/sch_demo",
      contentType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      contentLength: bytes.length,
    });
    expect(grant.upload.url.startsWith(`${DEMO_BASE_URL}/demo-storage/imports/sch_demo/`)).toBe(
      true,
    );

    const result = await createUploader(ws.fetch).put(grant, new Blob([bytes]));
    expect(result).toEqual({ ok: true, value: undefined });
    const stored = storage.received(grant.uploadKey);
    expect(stored && sha256(stored.bytes)).toBe(sha256(bytes));

    const { url } = storage.address(DEMO_BASE_URL, stored!.key, 60);
    const read = await ws.fetch(url);
    expect(read.status).toBe(200);
    expect(sha256(new Uint8Array(await read.arrayBuffer()))).toBe(sha256(bytes));
    expect((await ws.fetch(url.replace(/sig=\w+/, "sig=forged"))).status).toBe(403);
  });

  it.each([
    ["another content type", { type: "text/plain" }, 403],
    ["fewer bytes than granted", { body: new Uint8Array(3) }, 400],
    ["a forged grant", { forge: true }, 403],
    ["an expired grant", { wait: 901_000 }, 403],
  ])("refuses %s and stores nothing", async (_, change, status) => {
    const { storage, put, later } = setUp();
    const grant = storage.grant(DEMO_BASE_URL, {
      folder: "gallery/sch_demo",
      contentType: "image/png",
      contentLength: 4,
    });
    if ("wait" in change) later(change.wait);
    const url =
      "forge" in change ? grant.upload.url.replace(/upload=\w+/, "upload=00") : grant.upload.url;
    const answer = await put(
      url,
      "body" in change ? change.body : new Uint8Array(4),
      "type" in change ? change.type : "image/png",
    );
    expect(answer.status).toBe(status);
    expect(storage.received(grant.uploadKey)).toBeNull();
    expect(storage.files()).toEqual([]);
  });

  it("takes one upload per grant", async () => {
    const { storage, put } = setUp();
    const grant = storage.grant(DEMO_BASE_URL, {
      folder: "a",
      contentType: "text/csv",
      contentLength: 3,
    });
    expect((await put(grant.upload.url, "a,b", "text/csv")).status).toBe(200);
    expect((await put(grant.upload.url, "c,d", "text/csv")).status).toBe(403);
    expect(new TextDecoder().decode(storage.received(grant.uploadKey)!.bytes)).toBe("a,b");
  });
});

describe("demo storage on loopback", () => {
  it("takes files above the JSON limit and hands out addresses on its public origin", async () => {
    const server = await startDemoServer({
      inspection: true,
      publicOrigin: "https://localhost:48443",
    });
    try {
      const grantAnswer = await fetch(`${server.url}/test-inspection/storage/grants`, {
        method: "POST",
        body: JSON.stringify({
          folder: "imports/t",
          contentType: "text/csv",
          contentLength: 3_000_000,
        }),
      });
      const grant = (await grantAnswer.json()) as { upload: { url: string } };
      expect(grant.upload.url.startsWith("https://localhost:48443/demo-storage/imports/t/")).toBe(
        true,
      );

      const bytes = binary(3_000_000);
      const local = grant.upload.url.replace("https://localhost:48443", server.url);
      const put = await fetch(local, {
        method: "PUT",
        headers: { "Content-Type": "text/csv; charset=utf-8" },
        body: bytes,
      });
      expect(put.status).toBe(200);
      const listed = (await (await fetch(`${server.url}/test-inspection/storage`)).json()) as {
        files: { size: number; sha256: string; contentType: string }[];
      };
      expect(listed.files).toEqual([
        expect.objectContaining({
          size: bytes.length,
          sha256: sha256(bytes),
          contentType: "text/csv; charset=utf-8",
        }),
      ]);
    } finally {
      await server.close();
    }
  });
});
