import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Connectivity, ImageLoader } from "../../core/boot/appDeps";
import { fail, ok } from "../../core/result";
import type { GalleryItem, Playback } from "../../core/service";
import { desktopVideos, type VideoSources } from "../../core/boot/videos";
import type { VideosDeps } from "./deps";
import { VideosScreen } from "./VideosScreen";

const NOW = Date.parse("2026-07-01T05:00:00Z");
const PNG = "data:image/png;base64,iVBORw0KGgo=";

const video = (id: string, over: Partial<GalleryItem> = {}): GalleryItem => ({
  id,
  title: `Video ${id}`,
  description: null,
  classLevel: 11,
  chapterKey: "xi-c3-impressive-web-designing",
  durationSeconds: 754,
  source: "youtube",
  thumbnail: null,
  playback: null,
  progress: null,
  ...over,
});

const fileAt = (url: string, secondsLeft: number): Playback => ({
  kind: "file",
  url,
  expiresAt: new Date(NOW + secondsLeft * 1000).toISOString(),
  contentType: "video/mp4",
});

const online: Connectivity = { isOnline: () => true, subscribe: () => () => undefined };

type Gallery = VideosDeps["media"]["gallery"];

function setUp(
  list: GalleryItem[],
  items: Record<string, GalleryItem[]> = {},
  over: Partial<Omit<VideosDeps, "media">> = {},
) {
  const images: ImageLoader = { src: vi.fn(async (url: string) => url), release: vi.fn() };
  const gets: Record<string, number> = {};
  const gallery = {
    list: vi.fn<Gallery["list"]>(async () => ok(list)),
    get: vi.fn<Gallery["get"]>(async (_school, id) => {
      const answers = items[id] ?? [];
      const n = gets[id] ?? 0;
      gets[id] = n + 1;
      const answer = answers[Math.min(n, answers.length - 1)];
      return answer ? ok(answer) : fail("NOT_FOUND", 404);
    }),
    saveProgress: vi.fn<Gallery["saveProgress"]>(async (_school, id) => ok(video(id))),
  };
  const deps: VideosDeps = {
    schoolId: "sch_1",
    media: { gallery },
    images,
    connectivity: online,
    videos: { src: async (url) => ({ kind: "ready", src: url }), release: vi.fn() },
    now: () => NOW,
    ...over,
  };
  render(<VideosScreen deps={deps} />);
  return { ...deps, ...gallery };
}

async function open(id: string) {
  const all = await screen.findByTestId("videos-all");
  fireEvent.click(within(within(all).getByTestId(`video-card-${id}`)).getAllByRole("button")[0]!);
}

// jsdom plays nothing: the element's time and length are set by hand, then its events fired.
function mediaEvent(element: HTMLElement, type: string, at: number, duration = 754) {
  Object.defineProperty(element, "currentTime", { configurable: true, writable: true, value: at });
  Object.defineProperty(element, "duration", { configurable: true, value: duration });
  fireEvent(element, new Event(type));
}

describe("the videos list", () => {
  it("shows what is under way, each card's state, and covers only from allowed addresses", async () => {
    const deps = setUp([
      video("a", { progress: { positionSeconds: 312, completed: false }, thumbnail: { url: PNG } }),
      video("b", {
        chapterKey: "xi-c2-introduction-to-dbms",
        source: "vimeo",
        progress: { positionSeconds: 540, completed: true },
        thumbnail: { url: "https://i.vimeocdn.com/video/1.jpg" },
      }),
      video("c", { chapterKey: null, durationSeconds: null, source: "upload" }),
    ]);
    const continuing = within(await screen.findByTestId("videos-continue"));
    expect(continuing.getAllByRole("article")).toHaveLength(1);
    const all = within(screen.getByTestId("videos-all"));
    const card = (id: string) => within(all.getByTestId(`video-card-${id}`));
    expect(card("a").getByText("3. Impressive Web Designing · Length 12:34")).toBeInTheDocument();
    expect(card("a").getByText("Resume at 5:12")).toBeInTheDocument();
    await waitFor(() =>
      expect(all.getByTestId("video-card-a").querySelector("img")).toHaveAttribute("src", PNG),
    );
    expect(card("b").getByTestId("video-watched")).toHaveTextContent("Watched");
    expect(card("b").getByText("Vimeo")).toBeInTheDocument();
    expect(card("c").getByText("Not started")).toBeInTheDocument();
    expect(card("c").getByText("Uploaded video")).toBeInTheDocument();
    expect(vi.mocked(deps.images.src).mock.calls.map(([url]) => url)).toEqual([PNG, PNG]);
  });

  it("filters by chapter, and shows every chapter again", async () => {
    setUp([video("a"), video("b", { chapterKey: "xi-c2-introduction-to-dbms" })]);
    const filter = await screen.findByRole("group", { name: "Show videos for" });
    fireEvent.click(within(filter).getByRole("button", { name: "2. Introduction to DBMS" }));
    const all = screen.getByTestId("videos-all");
    expect(within(all).queryByTestId("video-card-a")).toBeNull();
    fireEvent.click(within(filter).getByRole("button", { name: "All chapters" }));
    expect(within(all).getByTestId("video-card-a")).toBeInTheDocument();
  });

  it("says when there are no videos, and when the computer is offline", async () => {
    setUp([], {}, { connectivity: { isOnline: () => false, subscribe: () => () => undefined } });
    expect(await screen.findByText("No videos yet")).toBeInTheDocument();
    expect(
      screen.getByText("Videos need the internet. Connect and try again."),
    ).toBeInTheDocument();
  });
});

describe("a linked video", () => {
  const linked = video("yt", {
    playback: {
      kind: "embed",
      provider: "youtube",
      canonicalUrl: "https://www.youtube.com/watch?v=Tb7qL2xWm9E",
      embedUrl: "https://evil.example/embed/Tb7qL2xWm9E?autoplay=1",
    },
  });

  it("loads nothing until the student asks, then shows our own address in a locked-down frame", async () => {
    setUp([linked], { yt: [linked] });
    await open("yt");
    expect(await screen.findByTestId("video-gate")).toHaveTextContent(
      "It loads only when you choose to play it.",
    );
    expect(document.querySelector("iframe")).toBeNull();
    fireEvent.click(screen.getByTestId("video-load"));
    const frame = screen.getByTestId("video-embed");
    expect(frame).toHaveAttribute(
      "src",
      "https://www.youtube-nocookie.com/embed/Tb7qL2xWm9E?rel=0",
    );
    expect(frame).toHaveAttribute("sandbox", "allow-scripts allow-same-origin allow-presentation");
    expect(frame).toHaveAttribute("allow", "fullscreen; picture-in-picture; encrypted-media");
    expect(frame).toHaveAttribute("referrerpolicy", "strict-origin-when-cross-origin");
    expect(frame).toHaveAttribute("title", "Video yt");
    expect(frame).toHaveFocus();
  });

  it("refuses a playback record that names no video of its provider", async () => {
    const bad = video("yt", {
      playback: {
        kind: "embed",
        provider: "vimeo",
        canonicalUrl: "javascript:alert(1)",
        embedUrl: "https://evil.example/",
      },
    });
    setUp([bad], { yt: [bad] });
    await open("yt");
    expect(await screen.findByTestId("video-link-invalid")).toBeInTheDocument();
    expect(screen.queryByTestId("video-load")).toBeNull();
  });

  it("marks the video watched with its length", async () => {
    const deps = setUp([linked], { yt: [linked] });
    await open("yt");
    fireEvent.click(await screen.findByTestId("video-mark-watched"));
    expect(await screen.findByTestId("video-marked")).toHaveTextContent("Watched");
    expect(deps.saveProgress).toHaveBeenCalledWith("sch_1", "yt", {
      positionSeconds: 754,
      ended: true,
    });
  });
});

describe("an uploaded video", () => {
  it("says plainly that the desktop app cannot play it yet, and does not keep asking", async () => {
    const item = video("up", {
      source: "upload",
      playback: fileAt("https://media.example/up.mp4", 900),
    });
    const deps = setUp([item], { up: [item] }, { videos: desktopVideos });
    await open("up");
    expect(await screen.findByTestId("video-unavailable")).toHaveTextContent(
      "This video can't play in the desktop app yet",
    );
    expect(screen.queryByRole("button", { name: "Try again" })).toBeNull();
    expect(document.querySelector("video")).toBeNull();
    expect(deps.get).toHaveBeenCalledTimes(1);
  });

  it("reads an address about to expire again once, then plays the new one only when asked", async () => {
    const deps = setUp([video("up")], {
      up: [
        video("up", { source: "upload", playback: fileAt("https://media.example/a.mp4", 4) }),
        video("up", { source: "upload", playback: fileAt("https://media.example/b.mp4", 900) }),
      ],
    });
    await open("up");
    const player = await screen.findByTestId("video-file");
    expect(player).toHaveAttribute("src", "https://media.example/b.mp4");
    expect(player).toHaveAttribute("preload", "none");
    expect(deps.get).toHaveBeenCalledTimes(2);
    expect(
      screen.getByText("The video downloads only when you press play, to save data."),
    ).toBeInTheDocument();
  });

  it("reports nothing before the resume position is in place, then follows playback to the last report", async () => {
    const item = video("up", {
      source: "upload",
      progress: { positionSeconds: 312, completed: false },
      playback: fileAt("https://media.example/a.mp4", 900),
    });
    const deps = setUp([item], { up: [item] });
    await open("up");
    const player = await screen.findByTestId("video-file");
    mediaEvent(player, "timeupdate", 0);
    mediaEvent(player, "loadedmetadata", 0);
    expect((player as HTMLVideoElement).currentTime).toBe(312);
    mediaEvent(player, "timeupdate", 0.2);
    expect(deps.saveProgress).not.toHaveBeenCalled();
    mediaEvent(player, "seeked", 312);
    mediaEvent(player, "timeupdate", 312.5);
    await waitFor(() =>
      expect(deps.saveProgress).toHaveBeenCalledWith("sch_1", "up", {
        positionSeconds: 312,
        ended: false,
      }),
    );
    mediaEvent(player, "timeupdate", 320);
    fireEvent.click(screen.getByTestId("video-back"));
    await waitFor(() =>
      expect(deps.saveProgress).toHaveBeenLastCalledWith("sch_1", "up", {
        positionSeconds: 320,
        ended: false,
      }),
    );
    expect(deps.saveProgress).toHaveBeenCalledTimes(2);
  });

  it("renews the address when playback fails close to its expiry, carrying on from where it got to", async () => {
    let now = NOW;
    const deps = setUp(
      [video("up")],
      {
        up: [
          video("up", { source: "upload", playback: fileAt("https://media.example/a.mp4", 60) }),
          video("up", { source: "upload", playback: fileAt("https://media.example/b.mp4", 960) }),
        ],
      },
      { now: () => now },
    );
    await open("up");
    const first = await screen.findByTestId("video-file");
    mediaEvent(first, "loadedmetadata", 0);
    mediaEvent(first, "timeupdate", 200);
    now += 58_000;
    act(() => mediaEvent(first, "error", 200));
    await waitFor(() =>
      expect(screen.getByTestId("video-file")).toHaveAttribute(
        "src",
        "https://media.example/b.mp4",
      ),
    );
    const second = screen.getByTestId("video-file") as HTMLVideoElement;
    mediaEvent(second, "loadedmetadata", 0);
    expect(second.currentTime).toBe(200);
    expect(deps.get).toHaveBeenCalledTimes(2);
  });

  it.each<[string, VideoSources["src"], string | null]>([
    [
      "plays the page's own copy",
      async () => ({ kind: "ready", src: "blob:http://app/9c2e" }),
      "blob:http://app/9c2e",
    ],
    [
      "refuses a source a video element must not load",
      async () => ({ kind: "ready", src: "http://storage.example/a.mp4" }),
      null,
    ],
    [
      "shows a source that cannot be had as a failure",
      () => Promise.reject(new Error("404")),
      null,
    ],
  ])("%s", async (_, src, shown) => {
    const item = video("up", {
      source: "upload",
      playback: fileAt("https://media.example/a.mp4", 900),
    });
    const videos = { src: vi.fn(src), release: vi.fn() };
    setUp([item], { up: [item] }, { videos });
    await open("up");
    if (shown === null) expect(await screen.findByTestId("video-failed")).toBeInTheDocument();
    else expect(await screen.findByTestId("video-file")).toHaveAttribute("src", shown);
    expect(videos.src).toHaveBeenCalledWith("https://media.example/a.mp4");
    fireEvent.click(screen.getByTestId("video-back"));
    if (shown !== null) expect(videos.release).toHaveBeenCalledWith(shown);
  });

  it("shows a failure with Try again when playback fails away from the expiry", async () => {
    const item = video("up", {
      source: "upload",
      playback: fileAt("https://media.example/a.mp4", 900),
    });
    const deps = setUp([item], { up: [item] });
    await open("up");
    const player = await screen.findByTestId("video-file");
    act(() => mediaEvent(player, "error", 0));
    const failed = await screen.findByTestId("video-failed");
    expect(failed).toHaveTextContent("The video could not play.");
    expect(deps.get).toHaveBeenCalledTimes(1);
    fireEvent.click(within(failed).getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(deps.get).toHaveBeenCalledTimes(2));
  });
});
