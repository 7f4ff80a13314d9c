import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { isAllowedVideoSource } from "./addresses";
import type { VideosDeps } from "./deps";
import { EmbedPlayer } from "./EmbedPlayer";
import { decideAddress, decideFailure, newExpiryMemory, type FileDecision } from "./filePlayback";
import { FilePlayer } from "./FilePlayer";
import { resumeStart, type VideoItem, type VideoPlayback } from "./model";
import { createProgressReporter } from "./progressReporter";

interface LoadedVideo {
  item: VideoItem;
  playback: VideoPlayback;
  /** For a file: whether this address plays, is read again, or counts as expired. */
  decision: FileDecision | null;
  /** Where a file starts: the stored position, or where this view got to before a new address. */
  start: number;
}

export function VideoView({
  deps,
  itemId,
  onBack,
}: {
  deps: VideosDeps;
  itemId: string;
  onBack(): void;
}) {
  const { t } = useI18n();
  // What this view has learnt about file addresses and the position reached; both outlive the
  // re-reads that bring new addresses.
  const memory = useRef(newExpiryMemory());
  const reached = useRef<number | null>(null);
  const [failure, setFailure] = useState<{ url: string; decision: FileDecision | "failed" } | null>(
    null,
  );
  const read = useScreenRead(async () => {
    const res = await deps.media.gallery.get(deps.schoolId, itemId);
    if (!res.ok) return res;
    const item = res.value;
    const playback = item.playback;
    setFailure(null);
    return ok<LoadedVideo>({
      item,
      playback,
      decision:
        playback?.kind === "file" ? decideAddress(playback, deps.now(), memory.current) : null,
      start: reached.current ?? resumeStart(item.progress, item.durationSeconds),
    });
  }, [deps, itemId]);

  const reporter = useMemo(
    () =>
      createProgressReporter((report) =>
        deps.media.gallery.saveProgress(deps.schoolId, itemId, report),
      ),
    [deps, itemId],
  );
  useEffect(() => {
    const position = reached;
    return () => reporter.close(position.current ?? undefined);
  }, [reporter]);

  const loaded = read.state.kind === "ready" ? read.state.value : null;
  const { reload } = read;
  useEffect(() => {
    if (loaded?.decision === "reread") reload();
  }, [loaded, reload]);

  const onFailure = (url: string, expiresAt: string) => {
    const decision = decideFailure({ url, expiresAt }, deps.now(), memory.current);
    setFailure({ url, decision });
    if (decision === "reread") reload();
  };

  return (
    <div className="vx-stack">
      <div>
        <button
          type="button"
          className="vx-button vx-button--ghost"
          data-testid="video-back"
          onClick={onBack}
        >
          {t("desktop.videos.back")}
        </button>
      </div>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(video) => (
          <article className="vx-stack" data-testid={`video-view-${video.item.id}`}>
            <h2>{video.item.title}</h2>
            {video.playback?.kind === "embed" ? (
              <EmbedPlayer title={video.item.title} playback={video.playback} />
            ) : video.playback?.kind === "file" ? (
              <FileArea
                video={video}
                url={video.playback.url}
                videos={deps.videos}
                decision={
                  failure !== null && failure.url === video.playback.url
                    ? failure.decision
                    : video.decision
                }
                reporter={reporter}
                onPosition={(seconds) => {
                  reached.current = seconds;
                }}
                onFailure={onFailure}
                retry={reload}
              />
            ) : null}
            {video.item.description ? (
              <p className="vx-prose vx-pre-line">{video.item.description}</p>
            ) : null}
            {video.playback?.kind === "embed" ? (
              <MarkWatched deps={deps} item={video.item} />
            ) : video.playback?.kind === "file" ? (
              <p className="vx-muted">{t("desktop.videos.dataNote")}</p>
            ) : null}
          </article>
        )}
      </ScreenReadView>
    </div>
  );
}

function FileArea({
  video,
  url,
  videos,
  decision,
  reporter,
  onPosition,
  onFailure,
  retry,
}: {
  video: LoadedVideo;
  url: string;
  videos: VideosDeps["videos"];
  decision: FileDecision | "failed" | null;
  reporter: ReturnType<typeof createProgressReporter>;
  onPosition(seconds: number): void;
  onFailure(url: string, expiresAt: string): void;
  retry(): void;
}) {
  const { t } = useI18n();
  const expiresAt = video.playback?.kind === "file" ? video.playback.expiresAt : "";
  const source = useFileSource(decision === "play" ? url : null, videos, () =>
    onFailure(url, expiresAt),
  );
  if (source === "unsupported") {
    return (
      <p className="vx-notice vx-notice--info" data-testid="video-unavailable">
        {t("desktop.videos.desktopUnsupported")}
      </p>
    );
  }
  if (decision === "expired" || decision === "failed") {
    return (
      <div
        className="vx-notice vx-notice--danger"
        role="alert"
        data-testid={decision === "expired" ? "video-expired" : "video-failed"}
      >
        <p className="vx-notice__text">{t("desktop.videos.playFailed")}</p>
        <button type="button" className="vx-button vx-button--secondary" onClick={retry}>
          {t("desktop.common.retry")}
        </button>
      </div>
    );
  }
  if (decision !== "play" || source === null) {
    return (
      <p className="vx-loading" role="status">
        {t("desktop.common.loading")}
      </p>
    );
  }
  return (
    <FilePlayer
      key={source}
      src={source}
      title={video.item.title}
      start={video.start}
      reporter={reporter}
      onPosition={onPosition}
      onFailure={() => onFailure(url, expiresAt)}
    />
  );
}

// The source the player gets for a stored file's address: null while it is being had. A source
// that cannot be had, or that a video element must not load, counts as a playback failure.
function useFileSource(
  url: string | null,
  videos: VideosDeps["videos"],
  failed: () => void,
): string | "unsupported" | null {
  const [resolved, setResolved] = useState<{ url: string; source: string } | null>(null);
  const onFailed = useEffectEvent(failed);
  useEffect(() => {
    if (url === null) return;
    let live = true;
    let made: string | null = null;
    videos.src(url).then(
      (answer) => {
        if (answer.kind === "ready") made = answer.src;
        if (!live) {
          if (made !== null) videos.release(made);
          return;
        }
        if (answer.kind === "unsupported") setResolved({ url, source: "unsupported" });
        else if (isAllowedVideoSource(answer.src)) setResolved({ url, source: answer.src });
        else onFailed();
      },
      () => {
        if (live) onFailed();
      },
    );
    return () => {
      live = false;
      if (made !== null) videos.release(made);
    };
  }, [url, videos]);
  return resolved !== null && resolved.url === url ? resolved.source : null;
}

function MarkWatched({ deps, item }: { deps: VideosDeps; item: VideoItem }) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [marked, setMarked] = useState(false);
  if (marked || item.progress?.completed) {
    return (
      <p>
        <span className="vx-chip" data-status="watched" data-testid="video-marked">
          {t("desktop.videos.watched")}
        </span>
      </p>
    );
  }
  const mark = async () => {
    const duration = item.durationSeconds;
    const positionSeconds = duration !== null && duration > 0 ? Math.floor(duration) : 0;
    const result = await runner.run(() =>
      deps.media.gallery.saveProgress(deps.schoolId, item.id, { positionSeconds, ended: true }),
    );
    if (result?.ok) setMarked(true);
  };
  return (
    <div className="vx-stack-tight">
      <ActionErrorNotice error={runner.error} />
      <div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          data-testid="video-mark-watched"
          disabled={runner.busy}
          aria-busy={runner.busy || undefined}
          onClick={() => void mark()}
        >
          {t("desktop.videos.markWatched")}
        </button>
      </div>
    </div>
  );
}
