import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppDeps } from "./appDeps";
import { createLocaleLayer } from "./LocaleLayer";
import { LANGUAGE_HINT_KEY, readLanguageHint } from "../i18n/languageHint";
import { createLocaleSource } from "../i18n/localeSource";

function layerFor(demo: boolean) {
  const saved = new Map<string, string>();
  const deps = {
    demo,
    store: {
      get: (key: string) => Promise.resolve(saved.get(key) ?? null),
      set: (key: string, value: string) => {
        saved.set(key, value);
        return Promise.resolve();
      },
    },
    api: { session: { setLocale: vi.fn(() => Promise.resolve({ ok: true, value: null })) } },
  } as unknown as Pick<AppDeps, "store" | "api" | "demo">;
  const source = createLocaleSource("en");
  const layer = createLocaleLayer(deps, source);
  layer.controller.activate();
  return { layer, saved, source };
}

afterEach(() => {
  window.localStorage.clear();
});

describe("the language hint", () => {
  it.each([
    ["the host's device store", false, "mr"],
    // The demo's store does not outlive the page, so the next start must not expect its choice.
    ["the demo's store", true, "en"],
  ] as const)("a choice on %s leaves the next start fetching %s", async (_label, demo, next) => {
    const { layer, saved } = layerFor(demo);
    await layer.choose("mr");
    await vi.waitFor(() => expect(saved.get("vx.locale")).toBe("mr"));
    expect(readLanguageHint()).toBe(next);
  });

  it("is not written by a locale the account applies", async () => {
    const { layer, source } = layerFor(false);
    const snapshot = layer.controller.captureAccountRead();
    layer.controller.acceptAccount({ appUserId: "u1", preferredLocale: "mr" }, snapshot);
    await Promise.resolve();
    expect(source.get()).toBe("mr");
    expect(window.localStorage.getItem(LANGUAGE_HINT_KEY)).toBeNull();
  });
});
