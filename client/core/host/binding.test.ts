import { createHostBinding } from "./binding";
import { isInsideHost } from "./bridge";
import { fakeBridge } from "./testBridge";

describe("host binding", () => {
  const request = { url: "https://svc.test/api/v1/me", method: "GET", headers: {}, body: null };
  const bytes = new Uint8Array([0xff, 0x00, 0x80]).buffer;

  it.each([
    ["config", [], "app_config", {}],
    ["storeGet", ["vx.locale"], "store_get", { key: "vx.locale" }],
    ["storeSet", ["vx.locale", "mr"], "store_set", { key: "vx.locale", value: "mr" }],
    ["storeRemove", ["vx.locale"], "store_remove", { key: "vx.locale" }],
    ["storeKeys", [], "store_keys", {}],
    ["storeWipe", [], "store_wipe", {}],
    ["netFetch", [request], "net_fetch", { request }],
    ["openWeb", ["/account"], "open_web", { path: "/account" }],
    [
      "uploadBegin",
      [
        {
          url: "https://s.test/k",
          method: "PUT",
          headers: { "content-type": "text/csv" },
          length: 3,
        },
      ],
      "upload_begin",
      {
        url: "https://s.test/k",
        method: "PUT",
        headers: { "content-type": "text/csv" },
        length: 3,
      },
    ],
    ["uploadChunk", ["up_1", 0, bytes], "upload_chunk", { uploadId: "up_1", offset: 0, bytes }],
    ["uploadFinish", ["up_1"], "upload_finish", { uploadId: "up_1" }],
    ["uploadAbort", ["up_1"], "upload_abort", { uploadId: "up_1" }],
    ["mediaFetch", ["https://s.test/logo.png"], "media_fetch", { url: "https://s.test/logo.png" }],
    [
      "saveFile",
      [{ suggestedName: "a.csv", contentType: "text/csv", text: "x" }],
      "save_file",
      { suggestedName: "a.csv", contentType: "text/csv", text: "x" },
    ],
  ] as const)("%s sends %s with exactly its arguments", async (method, args, command, sent) => {
    const bridge = fakeBridge();
    const binding = createHostBinding(bridge);
    await (binding[method] as (...a: unknown[]) => Promise<unknown>)(...args);
    expect(bridge.calls).toEqual([{ command, args: sent }]);
  });

  it("answers the command's result", async () => {
    const binding = createHostBinding(fakeBridge(() => ["vx.a", "vx.b"]));
    await expect(binding.storeKeys()).resolves.toEqual(["vx.a", "vx.b"]);
  });

  it.each([
    ["a plain error text", "vault: invalid key"],
    ["an Error carrying the text", new Error("vault: invalid key")],
  ])("rejects with the host's error text given %s", async (_, thrown) => {
    const binding = createHostBinding(
      fakeBridge(() => {
        throw thrown;
      }),
    );
    await expect(binding.storeGet("bad")).rejects.toBe("vault: invalid key");
  });
});

describe("upload progress", () => {
  it("passes on the host's reports and ignores malformed ones", () => {
    const bridge = fakeBridge();
    const seen: unknown[] = [];
    const stop = createHostBinding(bridge).onUploadProgress((p) => seen.push(p));
    bridge.emit("upload_progress", { uploadId: "up_1", sent: 5, total: 10 });
    bridge.emit("upload_progress", { uploadId: "up_1", sent: "5" });
    bridge.emit("upload_progress", null);
    stop();
    bridge.emit("upload_progress", { uploadId: "up_1", sent: 10, total: 10 });
    expect(seen).toEqual([{ uploadId: "up_1", sent: 5, total: 10 }]);
  });
});

describe("host detection", () => {
  afterEach(() => {
    delete window.veridexHost;
  });

  it("is inside the host only when the injected bridge can invoke", () => {
    expect(isInsideHost()).toBe(false);
    (window as { veridexHost?: unknown }).veridexHost = {};
    expect(isInsideHost()).toBe(false);
    window.veridexHost = fakeBridge();
    expect(isInsideHost()).toBe(true);
  });
});
