import type { HostDeepLinks, HostWindow } from "../host";
import type { AppWindow, DeepLinks, WindowChange } from "./appDeps";

export function appWindowOverHost(host: HostWindow): AppWindow {
  return {
    setFullscreen: (on) => host.setFullscreen(on),
    isFullscreen: () => host.isFullscreen(),
    onChange(listener) {
      const stopResized = host.onResized(() => listener("resized"));
      const stopBlurred = host.onBlur(() => listener("blurred"));
      return () => {
        stopResized();
        stopBlurred();
      };
    },
  };
}

export function deepLinksOverHost(host: HostDeepLinks): DeepLinks {
  return {
    current: async () => (await host.current()) ?? [],
    onOpen: (listener) => host.onNew(listener),
  };
}

// The demo has no native window: full screen is a flag, and setting it reports a resize.
export function createMemoryWindow(): AppWindow {
  let fullscreen = false;
  const listeners = new Set<(change: WindowChange) => void>();
  return {
    async setFullscreen(on) {
      fullscreen = on;
      for (const listener of [...listeners]) listener("resized");
    },
    isFullscreen: async () => fullscreen,
    onChange(listener) {
      const entry = (change: WindowChange) => listener(change);
      listeners.add(entry);
      return () => {
        listeners.delete(entry);
      };
    },
  };
}

export const noDeepLinks: DeepLinks = {
  current: async () => [],
  onOpen: () => () => undefined,
};
