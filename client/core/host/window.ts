import { errorTextOf, hostBridge, type HostBridge } from "./bridge";
import type { ArgsOf, HostCommand } from "./commands";

export interface WindowSize {
  width: number;
  height: number;
}

// The window operations and events the main window may use; payloads come from the host and
// are checked before they reach a handler.
export interface HostWindow {
  isFullscreen(): Promise<boolean>;
  setFullscreen(fullscreen: boolean): Promise<void>;
  focus(): Promise<void>;
  startDrag(): Promise<void>;
  onResized(handler: (size: WindowSize) => void): () => void;
  onFocus(handler: () => void): () => void;
  onBlur(handler: () => void): () => void;
}

export interface HostDeepLinks {
  current(): Promise<string[]>;
  onNew(handler: (urls: string[]) => void): () => void;
}

async function call<C extends HostCommand>(bridge: HostBridge, command: C, ...[args]: ArgsOf<C>) {
  try {
    return await bridge.invoke(command, args ?? {});
  } catch (reason) {
    throw errorTextOf(reason);
  }
}

function urlList(payload: unknown): string[] {
  return Array.isArray(payload)
    ? payload.filter((entry): entry is string => typeof entry === "string")
    : [];
}

function windowSize(payload: unknown): WindowSize | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { width, height } = payload as Record<string, unknown>;
  return typeof width === "number" && typeof height === "number" ? { width, height } : null;
}

export function createHostWindow(bridge: HostBridge = hostBridge()): HostWindow {
  return {
    isFullscreen: async () => (await call(bridge, "shell:is_fullscreen")) === true,
    setFullscreen: async (fullscreen) => {
      await call(bridge, "shell:set_fullscreen", { fullscreen });
    },
    focus: async () => {
      await call(bridge, "shell:focus");
    },
    startDrag: async () => {
      await call(bridge, "shell:start_drag");
    },
    onResized: (handler) =>
      bridge.listen("resized", (payload) => {
        const size = windowSize(payload);
        if (size) handler(size);
      }),
    onFocus: (handler) => bridge.listen("focus", () => handler()),
    onBlur: (handler) => bridge.listen("blur", () => handler()),
  };
}

export function createHostDeepLinks(bridge: HostBridge = hostBridge()): HostDeepLinks {
  return {
    current: async () => urlList(await call(bridge, "shell:current_deep_links")),
    onNew: (handler) => bridge.listen("deep_link", (payload) => handler(urlList(payload))),
  };
}
