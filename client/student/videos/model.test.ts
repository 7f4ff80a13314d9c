import { lengthText } from "../../shared/videoLength";
import { resumeStart, videoListView, type VideoItem } from "./model";

const video = (
  id: string,
  chapterKey: string | null,
  progress: VideoItem["progress"] = null,
): VideoItem => ({
  id,
  title: id,
  description: null,
  classLevel: 11,
  chapterKey,
  durationSeconds: 600,
  source: "youtube",
  thumbnail: null,
  playback: null,
  progress,
});

describe("video texts and positions", () => {
  it.each<[number | null, string | null]>([
    [null, null],
    [-1, null],
    [Number.POSITIVE_INFINITY, null],
    [0, "0:00"],
    [59.9, "0:59"],
    [754, "12:34"],
    [3723, "1:02:03"],
    [36000, "10:00:00"],
  ])("%s seconds read %s", (seconds, text) => {
    expect(lengthText(seconds)).toBe(text);
  });

  it.each<[string, VideoItem["progress"], number | null, number]>([
    ["no progress", null, 600, 0],
    ["a stored position", { positionSeconds: 312, completed: false }, 600, 312],
    ["a completed video", { positionSeconds: 312, completed: true }, 600, 0],
    ["5 seconds before the end", { positionSeconds: 595, completed: false }, 600, 0],
    ["exactly 10 seconds before the end", { positionSeconds: 590, completed: false }, 600, 0],
    ["an unknown length", { positionSeconds: 5000, completed: false }, null, 5000],
  ])("resumes %s", (_, progress, duration, start) => {
    expect(resumeStart(progress, duration)).toBe(start);
  });
});

describe("the video list", () => {
  const items = [
    video("a", "xi-c3", { positionSeconds: 100, completed: false }),
    video("b", "xi-c2", { positionSeconds: 600, completed: true }),
    video("c", null, { positionSeconds: 0, completed: false }),
    video("d", "xi-c3"),
  ];

  it("lists chapters in order of appearance and what is under way", () => {
    const view = videoListView(items, null);
    expect(view.chapters).toEqual(["xi-c3", "xi-c2"]);
    expect(view.shown).toHaveLength(4);
    expect(view.inProgress.map((i) => i.id)).toEqual(["a"]);
  });

  it("shows a chosen chapter, and all of them again once that chapter is gone", () => {
    expect(videoListView(items, "xi-c2").shown.map((i) => i.id)).toEqual(["b"]);
    expect(videoListView(items, "xi-c2").inProgress).toEqual([]);
    const gone = videoListView(
      items.filter((i) => i.id !== "b"),
      "xi-c2",
    );
    expect(gone.chapter).toBeNull();
    expect(gone.shown).toHaveLength(3);
    // With one chapter left there is no filter, so no chapter can stay chosen.
    expect(videoListView([items[0]!, items[2]!], "xi-c3").chapter).toBeNull();
  });
});
