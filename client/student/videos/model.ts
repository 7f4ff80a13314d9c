import type { GalleryItem, Playback } from "../../core/service";

/** One video of the gallery, as the catalogue reads it. */
export type VideoItem = GalleryItem;
export type VideoSource = GalleryItem["source"];
export type VideoProgress = NonNullable<GalleryItem["progress"]>;
export type VideoPlayback = Playback | null;

/** Where playback starts: the stored position, unless the video was finished or nearly so. */
export function resumeStart(progress: VideoProgress | null, duration: number | null): number {
  if (!progress || progress.completed) return 0;
  if (duration !== null && progress.positionSeconds >= duration - 10) return 0;
  return Math.max(0, progress.positionSeconds);
}

export function isInProgress(item: VideoItem): boolean {
  return item.progress !== null && !item.progress.completed && item.progress.positionSeconds > 0;
}

export interface VideoListView {
  chapters: string[];
  /** The chosen chapter while it still has videos; null means all chapters. */
  chapter: string | null;
  shown: VideoItem[];
  inProgress: VideoItem[];
}

export function videoListView(items: VideoItem[], chosen: string | null): VideoListView {
  const chapters = [...new Set(items.flatMap((i) => (i.chapterKey ? [i.chapterKey] : [])))];
  const chapter =
    chosen !== null && chapters.length >= 2 && chapters.includes(chosen) ? chosen : null;
  const shown = chapter === null ? items : items.filter((i) => i.chapterKey === chapter);
  return { chapters, chapter, shown, inProgress: shown.filter(isInProgress) };
}
