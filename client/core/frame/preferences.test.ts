import {
  APPEARANCE_EVENT,
  APPEARANCE_KEY,
  readAppearance,
  readSidebarForm,
  setAppearance,
  SIDEBAR_KEY,
  storeSidebarForm,
} from "./preferences";
import type { PreferenceStorage } from "./preferences";

function memoryStorage(initial: Record<string, string> = {}): PreferenceStorage {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
  };
}

const refusing: PreferenceStorage = {
  getItem: () => {
    throw new DOMException("denied", "SecurityError");
  },
  setItem: () => {
    throw new DOMException("full", "QuotaExceededError");
  },
};

describe("the sidebar form", () => {
  it.each([
    ["rail", "rail"],
    ["full", "full"],
    ["RAIL", "full"],
    ['{"form":"rail"}', "full"],
    ["", "full"],
  ])("stored %j reads as %s", (stored, form) => {
    expect(readSidebarForm(memoryStorage({ [SIDEBAR_KEY]: stored }))).toBe(form);
  });

  it("is full when nothing is stored or storage refuses", () => {
    expect(readSidebarForm(memoryStorage())).toBe("full");
    expect(readSidebarForm(refusing)).toBe("full");
    expect(readSidebarForm(null)).toBe("full");
  });

  it("stores the form and ignores a refusing storage", () => {
    const storage = memoryStorage();
    storeSidebarForm("rail", storage);
    expect(storage.getItem(SIDEBAR_KEY)).toBe("rail");
    expect(() => storeSidebarForm("rail", refusing)).not.toThrow();
  });
});

describe("the appearance", () => {
  it.each([
    ["dark", "dark"],
    ["system", "system"],
    ["light", "light"],
    ["blue", "light"],
  ])("stored %j reads as %s", (stored, mode) => {
    expect(readAppearance(memoryStorage({ [APPEARANCE_KEY]: stored }))).toBe(mode);
  });

  it("is stored, applied and announced; a refused write still applies it", () => {
    const apply = vi.fn();
    const heard = vi.fn();
    window.addEventListener(APPEARANCE_EVENT, (event) => heard((event as CustomEvent).detail));
    const storage = memoryStorage();

    expect(setAppearance("dark", storage, apply)).toBe(true);
    expect(storage.getItem(APPEARANCE_KEY)).toBe("dark");
    expect(setAppearance("system", refusing, apply)).toBe(false);

    expect(apply.mock.calls).toEqual([["dark"], ["system"]]);
    expect(heard.mock.calls).toEqual([["dark"], ["system"]]);
  });
});
