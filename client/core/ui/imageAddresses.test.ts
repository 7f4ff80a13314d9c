import { mayLoadImage } from "./imageAddresses";

describe("image addresses", () => {
  it.each<[string, boolean]>([
    ["data:image/png;base64,iVBORw0KGgo=", true],
    ["data:image/webp;base64,UklGRg==", true],
    ["data:image/svg+xml,<svg onload=alert(1)>", false],
    ["https://storage.example/thumbs/a.png?sig=1", true],
    ["HTTPS://storage.example/a.png", true],
    ["http://storage.example/thumbs/a.png", false],
    ["https://user:pw@storage.example/a.png", false],
    ["javascript:alert(1)", false],
    ["blob:https://app.example/1", false],
  ])("loads %s: %s", (text, loads) => {
    expect(mayLoadImage(text)).toBe(loads);
  });
});
