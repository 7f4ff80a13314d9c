import { describe, expect, it, vi } from "vitest";
import type { HostBinding, HostConfig } from "../host";
import { createCompositionRoot, type CompositionEnvironment } from "./compositionRoot";
import { createMemoryWindow, noDeepLinks } from "./windows";
import { createDemoStore } from "../store/demoStore";

const DEMO_CONFIG: HostConfig = {
  apiBaseUrl: null,
  publishableKey: null,
  clerkFrontendApi: null,
  version: "1.0.0",
  platform: "linux",
};

function binding(config: () => Promise<HostConfig>): HostBinding {
  return {
    config: vi.fn(config),
    storeGet: vi.fn(async () => null),
    storeSet: vi.fn(async () => undefined),
    storeRemove: vi.fn(async () => undefined),
    storeKeys: vi.fn(async () => []),
    storeWipe: vi.fn(async () => undefined),
    netFetch: vi.fn(async () => ({ status: 503, headers: {}, body: "" })),
    openWeb: vi.fn(async () => undefined),
    uploadBegin: vi.fn(async () => ({ uploadId: "up_1" })),
    uploadChunk: vi.fn(async () => ({ received: 0 })),
    uploadFinish: vi.fn(async () => ({ status: 200 })),
    uploadAbort: vi.fn(async () => undefined),
    onUploadProgress: vi.fn(() => () => undefined),
    mediaFetch: vi.fn(async () => ({ contentType: "image/png", bodyBase64: "iVBORw0KGgo=" })),
    saveFile: vi.fn(async () => ({ saved: true, name: "a.csv" })),
  };
}

function environment(insideHost: boolean, host: HostBinding): CompositionEnvironment {
  return {
    insideHost: () => insideHost,
    binding: () => host,
    hostWindow: createMemoryWindow,
    hostDeepLinks: () => noDeepLinks,
    connectivity: () => ({ isOnline: () => true, subscribe: () => () => undefined }),
    now: () => 1000,
  };
}

const MEMBERS = [
  "demo",
  "api",
  "workspace",
  "media",
  "schoolLocale",
  "images",
  "files",
  "videos",
  "store",
  "newId",
  "labOutbox",
  "identity",
  "shell",
  "window",
  "deepLinks",
  "connectivity",
  "signIn",
  "app",
  "now",
  "onShellEvent",
];

describe("composition root", () => {
  it("outside the host builds the demo container as the defined default client", async () => {
    const host = binding(async () => DEMO_CONFIG);
    const deps = await createCompositionRoot(environment(false, host)).create();
    expect(deps.demo).toBe(true);
    expect(deps.app).toEqual({ platform: "macos", version: "1.0.0" });
    expect(typeof deps.choosePersona).toBe("function");
    for (const member of MEMBERS) expect(deps).toHaveProperty(member);
    expect(host.config).not.toHaveBeenCalled();
    expect(deps.newId()).toMatch(/^lab_[0-9a-f]{32}$/);
  });

  it("inside a host without a service, the demo speaks as that host's platform and version", async () => {
    const host = binding(async () => ({ ...DEMO_CONFIG, version: "1.4.2" }));
    const deps = await createCompositionRoot(environment(true, host)).create();
    expect(deps.demo).toBe(true);
    expect(deps.app).toEqual({ platform: "linux", version: "1.4.2" });
    expect((await deps.shell.config()).platform).toBe("linux");
    // The demo has no hosted pages: it refuses them in the host's own words, and never asks it.
    await expect(deps.shell.openWeb("/admin/schools/sch_demo?tab=papers")).rejects.toBe(
      "demo mode",
    );
    expect(host.openWeb).not.toHaveBeenCalled();
  });

  it.each([
    ["outside the host", false],
    ["inside a host without a service", true],
  ])("%s the demo keeps the store its welcome wrote to", async (_label, inside) => {
    const welcomeStore = createDemoStore();
    await welcomeStore.set("vx.locale", "mr");
    const host = binding(async () => DEMO_CONFIG);
    const deps = await createCompositionRoot(
      environment(inside, host),
      undefined,
      welcomeStore,
    ).create();
    expect(await deps.store.get("vx.locale")).toBe("mr");
  });

  it("a host configuration that cannot be read fails the start", async () => {
    const host = binding(async () => Promise.reject("bridge: not permitted"));
    await expect(createCompositionRoot(environment(true, host)).create()).rejects.toBe(
      "bridge: not permitted",
    );
  });

  it("with a service it builds the real container over the host", async () => {
    const host = binding(async () => ({
      ...DEMO_CONFIG,
      apiBaseUrl: "https://api.example.test",
      publishableKey: "pk_test",
      clerkFrontendApi: "https://clerk.example.test",
    }));
    const deps = await createCompositionRoot(environment(true, host)).create();
    expect(deps.demo).toBe(false);
    expect(deps.choosePersona).toBeUndefined();
    expect(deps.app).toEqual({ platform: "linux", version: "1.0.0" });
    for (const member of MEMBERS) expect(deps).toHaveProperty(member);

    await deps.store.set("vx.locale", "mr");
    expect(host.storeSet).toHaveBeenCalledWith("vx.locale", "mr");
    expect(await deps.identity.isSignedIn()).toBe(false);

    const events: string[] = [];
    deps.onShellEvent((event) => events.push(event));
    const answer = await deps.api.session.compatibility("linux", "1.0.0");
    expect(answer.ok).toBe(false);
    expect(host.netFetch).toHaveBeenCalledWith(
      expect.objectContaining({
        url: expect.stringContaining("https://api.example.test/api/v1/client-compatibility"),
      }),
    );
    expect(events).toEqual([]);
  });

  it("with a service, files, images and uploads take the host's file commands", async () => {
    const host = binding(async () => ({
      ...DEMO_CONFIG,
      apiBaseUrl: "https://api.example.test",
      publishableKey: "pk_test",
      clerkFrontendApi: "https://clerk.example.test",
    }));
    const deps = await createCompositionRoot(environment(true, host)).create();
    const file = { suggestedName: "a.csv", contentType: "text/csv", text: "x" };
    expect(await deps.files.saveText(file)).toEqual({
      ok: true,
      value: { saved: true, name: "a.csv" },
    });
    expect(host.saveFile).toHaveBeenCalledWith(file);

    expect(await deps.images.src("https://api.example.test/logo")).toMatch(/^blob:/);
    expect(host.mediaFetch).toHaveBeenCalledWith("https://api.example.test/logo");

    const target = {
      url: "https://api.example.test/s/1",
      method: "PUT",
      headers: {},
      expiresInSeconds: 60,
    };
    expect(
      (await deps.media.uploader.put({ uploadKey: "k", upload: target }, new Blob(["ab"]))).ok,
    ).toBe(true);
    expect((await deps.api.teacherImports.upload(target, new Blob(["a,b"]))).ok).toBe(true);
    expect(host.uploadBegin).toHaveBeenCalledTimes(2);
    expect(host.netFetch).not.toHaveBeenCalled();
    expect(await deps.videos.src("https://api.example.test/v.mp4")).toEqual({
      kind: "unsupported",
    });
  });

  it("the demo inside the host saves through the host; in a browser it downloads", async () => {
    const host = binding(async () => DEMO_CONFIG);
    const inside = await createCompositionRoot(environment(true, host)).create();
    await inside.files.saveText({ suggestedName: "a.csv", contentType: "text/csv", text: "x" });
    expect(host.saveFile).toHaveBeenCalledTimes(1);
    expect(await inside.videos.src("https://demo.veridex.invalid/demo-storage/v")).toEqual({
      kind: "unsupported",
    });

    const outside = await createCompositionRoot(environment(false, host)).create();
    const saved = await outside.files.saveText({
      suggestedName: "b.csv",
      contentType: "text/csv",
      text: "y",
    });
    expect(saved).toEqual({ ok: true, value: { saved: true, name: "b.csv" } });
    expect(host.saveFile).toHaveBeenCalledTimes(1);
  });
});
