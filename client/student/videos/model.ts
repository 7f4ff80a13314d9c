import { isRecord, type JsonRecord } from "../../core/json";

export type VideoSource = "youtube" | "vimeo" | "upload";

export interface VideoProgress {
  positionSeconds: number;
  completed: boolean;
}

export interface VideoItem {
  id: string;
  title: string;
  description: string | null;
  chapterKey: string | null;
  durationSeconds: number | null;
  source: VideoSource;
  thumbnailUrl: string | null;
  progress: VideoProgress | null;
}

export type VideoPlayback =
  | { kind: "embed"; provider: unknown; embedUrl: unknown; canonicalUrl: unknown }
  | { kind: "file"; url: string; expiresAt: string }
  | null;

const SOURCES = new Set<VideoSource>(["youtube", "vimeo", "upload"]);
const record = (v: unknown): JsonRecord | null => (isRecord(v) ? v : null);
const finite = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : null);

export function readVideo(value: unknown): VideoItem | null {
  const v = record(value);
  if (!v || typeof v.id !== "string" || v.id === "" || !SOURCES.has(v.source as VideoSource)) {
    return null;
  }
  const progress = record(v.progress);
  const thumbnail = record(v.thumbnail);
  return {
    id: v.id,
    title: typeof v.title === "string" ? v.title : "",
    description: typeof v.description === "string" && v.description !== "" ? v.description : null,
    chapterKey: typeof v.chapterKey === "string" && v.chapterKey !== "" ? v.chapterKey : null,
    durationSeconds: finite(v.durationSeconds),
    source: v.source as VideoSource,
    thumbnailUrl: typeof thumbnail?.url === "string" ? thumbnail.url : null,
    progress: progress
      ? {
          positionSeconds: finite(progress.positionSeconds) ?? 0,
          completed: progress.completed === true,
        }
      : null,
  };
}

export function readVideos(value: unknown): VideoItem[] {
  return Array.isArray(value) ? value.map(readVideo).filter((v): v is VideoItem => v !== null) : [];
}

export function readPlayback(value: unknown): VideoPlayback {
  const p = record(record(value)?.playback);
  if (!p) return null;
  if (p.kind === "embed") {
    return {
      kind: "embed",
      provider: p.provider,
      embedUrl: p.embedUrl,
      canonicalUrl: p.canonicalUrl,
    };
  }
  if (p.kind === "file" && typeof p.url === "string") {
    return {
      kind: "file",
      url: p.url,
      expiresAt: typeof p.expiresAt === "string" ? p.expiresAt : "",
    };
  }
  return null;
}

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
  const chapters = [
    ...new Set(items.flatMap((i) => (i.chapterKey === null ? [] : [i.chapterKey]))),
  ];
  const chapter =
    chosen !== null && chapters.length >= 2 && chapters.includes(chosen) ? chosen : null;
  const shown = chapter === null ? items : items.filter((i) => i.chapterKey === chapter);
  return { chapters, chapter, shown, inProgress: shown.filter(isInProgress) };
}
