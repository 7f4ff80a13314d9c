import {
  applyAppearance,
  createAppearanceController,
  DARK_SCHEME_QUERY,
  type Appearance,
} from "./index";

function fakeColourScheme(initiallyDark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const list = {
    matches: initiallyDark,
    media: DARK_SCHEME_QUERY,
    addEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.add(listener),
    removeEventListener: (_type: string, listener: (event: MediaQueryListEvent) => void) =>
      listeners.delete(listener),
  } as unknown as MediaQueryList & { matches: boolean };
  const matchMedia = vi.fn((query: string) => {
    if (query !== DARK_SCHEME_QUERY) throw new Error(`unexpected query ${query}`);
    return list;
  });
  const setDark = (dark: boolean) => {
    list.matches = dark;
    for (const listener of [...listeners]) listener({ matches: dark } as MediaQueryListEvent);
  };
  return { matchMedia, setDark, listenerCount: () => listeners.size };
}

function fakeFrames() {
  let queue: Array<() => void> = [];
  return {
    requestFrame: (callback: () => void) => void queue.push(callback),
    next() {
      const due = queue;
      queue = [];
      for (const callback of due) callback();
    },
  };
}

function setup(systemDark = false) {
  const root = document.createElement("html");
  const scheme = fakeColourScheme(systemDark);
  const frames = fakeFrames();
  const controller = createAppearanceController({
    root,
    matchMedia: scheme.matchMedia,
    requestFrame: frames.requestFrame,
  });
  return { root, scheme, frames, controller };
}

describe("appearance", () => {
  it.each<[Appearance, boolean, string]>([
    ["light", true, "light"],
    ["dark", false, "dark"],
    ["system", true, "dark"],
    ["system", false, "light"],
  ])("%s with the system dark=%s sets data-theme %s", (mode, systemDark, theme) => {
    const { root, controller } = setup(systemDark);
    expect(controller.apply(mode)).toBe(theme);
    expect(root.getAttribute("data-theme")).toBe(theme);
  });

  it("system follows later preference changes until another appearance is applied", () => {
    const { root, scheme, controller } = setup(true);
    controller.apply("system");
    scheme.setDark(false);
    expect(root.getAttribute("data-theme")).toBe("light");
    scheme.setDark(true);
    expect(root.getAttribute("data-theme")).toBe("dark");

    controller.apply("light");
    scheme.setDark(true);
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(scheme.listenerCount()).toBe(0);
  });

  it("choosing system twice leaves one listener", () => {
    const { scheme, controller } = setup(false);
    controller.apply("system");
    controller.apply("system");
    expect(scheme.listenerCount()).toBe(1);
  });

  it("without a colour-scheme query, system means light", () => {
    const root = document.createElement("html");
    const controller = createAppearanceController({
      root,
      requestFrame: fakeFrames().requestFrame,
    });
    expect(controller.apply("system")).toBe("light");
  });

  it("marks the switch for exactly two frames", () => {
    const { root, frames, controller } = setup();
    controller.apply("dark");
    expect(root.hasAttribute("data-theme-switching")).toBe(true);
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(true);
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(false);
  });

  it("a newer switch restarts the two frames", () => {
    const { root, frames, controller } = setup();
    controller.apply("dark");
    frames.next();
    controller.apply("light");
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(true);
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(false);
  });

  it("two switches within one frame keep the mark until two frames after the second", () => {
    const { root, frames, controller } = setup();
    controller.apply("dark");
    controller.apply("light");
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(true);
    frames.next();
    expect(root.hasAttribute("data-theme-switching")).toBe(false);
    expect(root.getAttribute("data-theme")).toBe("light");
  });

  it("a system preference change is a switch too", () => {
    const { root, scheme, frames, controller } = setup(false);
    controller.apply("system");
    frames.next();
    frames.next();
    scheme.setDark(true);
    expect(root.hasAttribute("data-theme-switching")).toBe(true);
  });
});

describe("applyAppearance on the document", () => {
  afterEach(() => {
    applyAppearance("light");
    vi.unstubAllGlobals();
  });

  it("follows the window's colour-scheme preference", () => {
    const scheme = fakeColourScheme(true);
    vi.stubGlobal("matchMedia", scheme.matchMedia);
    applyAppearance("system");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    scheme.setDark(false);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });
});
