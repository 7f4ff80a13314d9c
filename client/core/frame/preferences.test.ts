import type { PreferenceStorage } from "../store/webStorage";
import { readSidebarForm, SIDEBAR_KEY, storeSidebarForm } from "./preferences";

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
