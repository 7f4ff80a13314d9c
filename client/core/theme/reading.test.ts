import { applyDensity, applyReading, type ReadingPreferences } from "./index";

describe("reading preferences", () => {
  it.each<[string, ReadingPreferences, string | null, string | null]>([
    ["normal size, contrast off", { size: 100, contrast: false }, null, null],
    ["115 with high contrast", { size: 115, contrast: true }, "115", "high"],
    ["130", { size: 130, contrast: false }, "130", null],
    ["a stale stored size", { size: 120 as never, contrast: false }, null, null],
    ["a truthy but non-boolean contrast", { size: 100, contrast: "yes" as never }, null, null],
  ])("%s", (_label, prefs, textSize, contrast) => {
    const body = document.createElement("div");
    body.setAttribute("data-text-size", "130");
    body.setAttribute("data-contrast", "high");
    applyReading(prefs, body);
    expect(body.getAttribute("data-text-size")).toBe(textSize);
    expect(body.getAttribute("data-contrast")).toBe(contrast);
  });

  it("defaults to the document root", () => {
    applyReading({ size: 115, contrast: true });
    expect(document.documentElement.getAttribute("data-text-size")).toBe("115");
    applyReading({ size: 100, contrast: false });
    expect(document.documentElement.hasAttribute("data-text-size")).toBe(false);
    expect(document.documentElement.hasAttribute("data-contrast")).toBe(false);
  });
});

describe("density", () => {
  it("marks and unmarks a page as compact", () => {
    const page = document.createElement("main");
    applyDensity("compact", page);
    expect(page.getAttribute("data-density")).toBe("compact");
    applyDensity("regular", page);
    expect(page.hasAttribute("data-density")).toBe(false);
  });
});
