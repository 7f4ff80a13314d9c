import { browserPlatform, keyboardPlatform } from "./platform";

describe("the platform whose keys the user presses", () => {
  it.each<[string, string, boolean, string, string]>([
    ["the host's, inside it", "linux", true, "MacIntel", "linux"],
    ["the browser's machine, outside it", "macos", false, "Linux x86_64", "Linux x86_64"],
    ["a Mac browser, outside it", "macos", false, "MacIntel", "MacIntel"],
  ])("%s", (_name, app, inside, browser, expected) => {
    expect(keyboardPlatform(app, inside, () => browser)).toBe(expected);
  });

  it("prefers the client hints over the older platform name", () => {
    expect(
      browserPlatform({ platform: "Linux x86_64", userAgentData: { platform: "Windows" } }),
    ).toBe("Windows");
    expect(browserPlatform({ platform: "" })).toBe("");
    expect(browserPlatform(undefined)).toBe("");
  });
});
