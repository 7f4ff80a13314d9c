import { fakeBridge } from "./testBridge";
import { createHostDeepLinks, createHostWindow } from "./window";

describe("host window and deep links", () => {
  it("sends the shell commands with their arguments", async () => {
    const bridge = fakeBridge((command) => (command === "shell:is_fullscreen" ? true : null));
    const win = createHostWindow(bridge);
    await expect(win.isFullscreen()).resolves.toBe(true);
    await win.setFullscreen(false);
    await win.focus();
    await win.startDrag();
    expect(bridge.calls).toEqual([
      { command: "shell:is_fullscreen", args: {} },
      { command: "shell:set_fullscreen", args: { fullscreen: false } },
      { command: "shell:focus", args: {} },
      { command: "shell:start_drag", args: {} },
    ]);
  });

  it("passes resize payloads on only when they hold a size, and stops on unsubscribe", () => {
    const bridge = fakeBridge();
    const sizes: unknown[] = [];
    const stop = createHostWindow(bridge).onResized((size) => sizes.push(size));
    bridge.emit("resized", { width: 800, height: 600 });
    bridge.emit("resized", "garbage");
    stop();
    bridge.emit("resized", { width: 1, height: 1 });
    expect(sizes).toEqual([{ width: 800, height: 600 }]);
  });

  it("reads launch links as a list, null counting as none", async () => {
    await expect(createHostDeepLinks(fakeBridge(() => null)).current()).resolves.toEqual([]);
    const links = createHostDeepLinks(fakeBridge(() => ["veridex://auth/callback?x=1", 5]));
    await expect(links.current()).resolves.toEqual(["veridex://auth/callback?x=1"]);
  });

  it("forwards later deep links", () => {
    const bridge = fakeBridge();
    const seen: string[][] = [];
    createHostDeepLinks(bridge).onNew((urls) => seen.push(urls));
    bridge.emit("deep_link", ["veridex://auth/callback"]);
    expect(seen).toEqual([["veridex://auth/callback"]]);
  });
});
