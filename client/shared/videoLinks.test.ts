import { embedAddressOf, recogniseVideoLink } from "./videoLinks";

const ID = "dQw4w9WgXcQ";
const YT = {
  provider: "youtube",
  videoId: ID,
  privacyHash: null,
  canonicalUrl: `https://www.youtube.com/watch?v=${ID}`,
  embedUrl: `https://www.youtube-nocookie.com/embed/${ID}?rel=0`,
};
const vimeo = (id: string, hash: string | null = null) => ({
  provider: "vimeo",
  videoId: id,
  privacyHash: hash,
  canonicalUrl: `https://vimeo.com/${id}${hash ? `/${hash}` : ""}`,
  embedUrl: `https://player.vimeo.com/video/${id}${hash ? `?h=${hash}` : ""}`,
});

describe("recognising a video link", () => {
  it.each<[string, string, object]>([
    ["a watch page", `https://www.youtube.com/watch?v=${ID}`, YT],
    [
      "extra query members are not carried",
      `https://www.youtube.com/watch?v=${ID}&t=42s&list=PL1`,
      YT,
    ],
    ["plain http, no www", `http://youtube.com/watch?v=${ID}`, YT],
    ["the mobile site", `https://m.youtube.com/watch?v=${ID}`, YT],
    ["upper-case host, surrounding spaces", `  https://WWW.YouTube.com/watch?v=${ID} `, YT],
    ["a short link", `https://youtu.be/${ID}?si=abc`, YT],
    ["the no-cookie embed", `https://www.youtube-nocookie.com/embed/${ID}?rel=0`, YT],
    ["the no-cookie site without www", `https://youtube-nocookie.com/embed/${ID}`, YT],
    ["an embed", `https://www.youtube.com/embed/${ID}`, YT],
    ["a short", `https://www.youtube.com/shorts/${ID}`, YT],
    ["a live stream", `https://www.youtube.com/live/${ID}?feature=share`, YT],
    ["the old /v/ form", `https://www.youtube.com/v/${ID}`, YT],
    ["a fragment is dropped", `https://www.youtube.com/watch?v=${ID}#comments`, YT],
    ["a Vimeo page", "https://vimeo.com/76979871", vimeo("76979871")],
    ["a Vimeo page with www", "https://www.vimeo.com/76979871", vimeo("76979871")],
    ["an unlisted Vimeo page", "https://vimeo.com/76979871/a1b2c3", vimeo("76979871", "a1b2c3")],
    [
      "the hash from the query",
      "https://vimeo.com/76979871?h=a1b2c3d4",
      vimeo("76979871", "a1b2c3d4"),
    ],
    ["an upper-case hash is dropped", "https://vimeo.com/76979871/A1B2C3", vimeo("76979871")],
    ["a short hash is dropped", "https://vimeo.com/76979871/a1b2c", vimeo("76979871")],
    ["a channel video", "https://vimeo.com/channels/staffpicks/76979871", vimeo("76979871")],
    [
      "a showcase video takes the id after video",
      "https://vimeo.com/showcase/9876543/video/76979871",
      vimeo("76979871"),
    ],
    [
      "an album video takes the id after video",
      "https://vimeo.com/album/123/video/76979871",
      vimeo("76979871"),
    ],
    [
      "the player",
      "https://player.vimeo.com/video/76979871?h=0123456789abcdef",
      vimeo("76979871", "0123456789abcdef"),
    ],
    ["a 12-digit id", "https://vimeo.com/123456789012", vimeo("123456789012")],
  ])("%s", (_, text, link) => {
    expect(recogniseVideoLink(text)).toEqual({ ok: true, link });
  });

  it.each<[string, string, string]>([
    ["empty text", "   ", "not_a_url"],
    ["words", "my favourite video", "not_a_url"],
    ["a relative path", "/watch?v=dQw4w9WgXcQ", "not_a_url"],
    [
      "a script link",
      "javascript:alert(1)//https://www.youtube.com/watch?v=dQw4w9WgXcQ",
      "not_a_url",
    ],
    ["a data link", "data:text/html,<script>alert(1)</script>", "not_a_url"],
    ["another scheme", `ftp://www.youtube.com/watch?v=${ID}`, "not_a_url"],
    ["a space inside", `https://www.you tube.com/watch?v=${ID}`, "not_a_url"],
    ["a newline inside the host", `https://www.you\ntube.com/watch?v=${ID}`, "not_a_url"],
    ["a look-alike suffix", `https://youtube.com.evil.example/watch?v=${ID}`, "host_not_allowed"],
    ["a look-alike prefix", `https://evilyoutube.com/watch?v=${ID}`, "host_not_allowed"],
    [
      "user info hiding the host",
      `https://www.youtube.com@evil.example/watch?v=${ID}`,
      "host_not_allowed",
    ],
    ["a user name", `https://user@www.youtube.com/watch?v=${ID}`, "host_not_allowed"],
    ["an empty user info", `https://@www.youtube.com/watch?v=${ID}`, "host_not_allowed"],
    ["a port", `https://www.youtube.com:8443/watch?v=${ID}`, "host_not_allowed"],
    [
      "the default port written out",
      `https://www.youtube.com:443/watch?v=${ID}`,
      "host_not_allowed",
    ],
    ["punycode", `https://xn--youtube-9za.com/watch?v=${ID}`, "host_not_allowed"],
    ["a Cyrillic look-alike", `https://www.yоutube.com/watch?v=${ID}`, "host_not_allowed"],
    ["a trailing dot", `https://www.youtube.com./watch?v=${ID}`, "host_not_allowed"],
    ["another YouTube subdomain", `https://music.youtube.com/watch?v=${ID}`, "host_not_allowed"],
    ["another Vimeo subdomain", "https://api.vimeo.com/videos/76979871", "host_not_allowed"],
    ["an address", `https://142.250.183.14/watch?v=${ID}`, "host_not_allowed"],
    ["a 10-character id", "https://www.youtube.com/watch?v=dQw4w9WgXc", "no_video_id"],
    ["a 12-character id", "https://www.youtube.com/watch?v=dQw4w9WgXcQQ", "no_video_id"],
    ["an id with a bad character", "https://youtu.be/dQw4w9WgX.Q", "no_video_id"],
    ["a watch page without v", "https://www.youtube.com/watch?list=PL1", "no_video_id"],
    ["a channel page", "https://www.youtube.com/@sahyadri", "no_video_id"],
    ["the bare short-link host", "https://youtu.be/", "no_video_id"],
    ["a 13-digit Vimeo id", "https://vimeo.com/1234567890123", "no_video_id"],
    ["a Vimeo page with no number", "https://vimeo.com/sahyadri", "no_video_id"],
    ["a showcase with no video", "https://vimeo.com/showcase/9876543", "no_video_id"],
    ["the player without /video/", "https://player.vimeo.com/76979871", "no_video_id"],
    ["the player with a word for an id", "https://player.vimeo.com/video/abc", "no_video_id"],
  ])("refuses %s", (_, text, problem) => {
    expect(recogniseVideoLink(text)).toEqual({ ok: false, problem });
  });
});

describe("the player address of a playback record", () => {
  it("is rebuilt, never taken as given", () => {
    expect(
      embedAddressOf({
        provider: "youtube",
        canonicalUrl: `https://www.youtube.com/watch?v=${ID}`,
        embedUrl: `https://evil.example/embed/${ID}`,
      }),
    ).toBe(`https://www.youtube-nocookie.com/embed/${ID}?rel=0`);
    expect(
      embedAddressOf({
        provider: "vimeo",
        canonicalUrl: null,
        embedUrl: "https://player.vimeo.com/video/76979871?h=a1b2c3&autoplay=1",
      }),
    ).toBe("https://player.vimeo.com/video/76979871?h=a1b2c3");
  });

  it("is none when no address names a video of the claimed provider", () => {
    expect(
      embedAddressOf({ provider: "vimeo", canonicalUrl: `https://youtu.be/${ID}`, embedUrl: 7 }),
    ).toBeNull();
    expect(embedAddressOf({ provider: "youtube", embedUrl: "https://evil.example/x" })).toBeNull();
  });
});
