import { applyTitlebarRule } from "./titlebar";

describe("the title bar rule", () => {
  it.each([
    ["macos", true, true],
    ["macos", false, false],
    ["linux", true, false],
    ["MacIntel", true, true],
    ["Linux x86_64", true, false],
    ["darwin", true, false],
  ])("platform %s, inside the host %s → overlay %s", (platform, inside, overlay) => {
    const root = document.createElement("html");
    root.setAttribute("data-titlebar", "overlay");
    expect(applyTitlebarRule(platform, inside, root)).toBe(overlay);
    expect(root.getAttribute("data-titlebar")).toBe(overlay ? "overlay" : null);
  });
});
