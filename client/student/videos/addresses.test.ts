import {
  isAllowedVideoSource,
  isDisplayableImage,
  isPlayableFileAddress,
  mayLoadThumbnail,
} from "./addresses";

describe("addresses a video screen may use", () => {
  it.each<[string, boolean, boolean]>([
    ["data:image/png;base64,iVBORw0KGgo=", true, false],
    ["data:image/webp;base64,UklGRg==", true, false],
    ["data:image/svg+xml,<svg onload=alert(1)>", false, false],
    ["data:text/html,<script>", false, false],
    ["https://storage.example/thumbs/a.png?sig=1", true, true],
    ["http://storage.example/thumbs/a.png", false, false],
    ["https://user:pw@storage.example/a.png", false, false],
    ["https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg", false, false],
    ["https://i.vimeocdn.com/video/1.jpg", false, false],
    ["https://www.youtube.com./watch", false, false],
    ["javascript:alert(1)", false, false],
    ["blob:https://app.example/1", false, false],
  ])("%s: thumbnail %s, video %s", (text, thumbnail, video) => {
    expect(mayLoadThumbnail(text)).toBe(thumbnail);
    expect(isPlayableFileAddress(text)).toBe(video);
  });

  it.each<[string, boolean]>([
    ["blob:https://app.example/1f2e", true],
    ["data:image/jpeg;base64,/9j/", true],
    ["data:image/gif;base64,R0lGOD", false],
    ["https://storage.example/a.png", false],
  ])("shows %s: %s", (src, shown) => {
    expect(isDisplayableImage(src)).toBe(shown);
  });
});

describe("video element sources", () => {
  it.each<[string, boolean]>([
    ["https://storage.example/v.mp4?sig=1", true],
    ["blob:https://app.example/1", true],
    ["http://storage.example/v.mp4", false],
    ["veridex-media://media/3f1c9a", false],
    ["data:video/mp4;base64,AAAA", false],
    ["javascript:alert(1)", false],
  ])("%s: %s", (src, allowed) => {
    expect(isAllowedVideoSource(src)).toBe(allowed);
  });
});
