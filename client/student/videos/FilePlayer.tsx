import { useRef } from "react";
import type { SyntheticEvent } from "react";
import type { ProgressReporter } from "./progressReporter";

export interface FilePlayerProps {
  src: string;
  title: string;
  /** Where to start once the file's length is known. */
  start: number;
  reporter: ProgressReporter;
  /** The position reached, for a later address to carry on from. */
  onPosition(seconds: number): void;
  onFailure(): void;
}

/**
 * A stored video that loads only when the student presses play. Positions are reported only once
 * the start position is in place, so the first report can never undo a stored one.
 */
export function FilePlayer({
  src,
  title,
  start,
  reporter,
  onPosition,
  onFailure,
}: FilePlayerProps) {
  const ready = useRef(false);
  const seeking = useRef(false);

  const onLoadedMetadata = (event: SyntheticEvent<HTMLVideoElement>) => {
    const video = event.currentTarget;
    const length = Number.isFinite(video.duration) ? video.duration : Number.POSITIVE_INFINITY;
    if (start > 0 && start < length) {
      seeking.current = true;
      video.currentTime = start;
    } else {
      ready.current = true;
    }
  };
  const onSeeked = () => {
    if (!seeking.current) return;
    seeking.current = false;
    ready.current = true;
  };
  const onTimeUpdate = (event: SyntheticEvent<HTMLVideoElement>) => {
    if (!ready.current) return;
    const at = event.currentTarget.currentTime;
    onPosition(at);
    reporter.tick(at);
  };
  const onPause = (event: SyntheticEvent<HTMLVideoElement>) => {
    const video = event.currentTarget;
    if (ready.current && !video.ended) reporter.pause(video.currentTime);
  };
  const onEnded = (event: SyntheticEvent<HTMLVideoElement>) => {
    const at = event.currentTarget.currentTime;
    onPosition(at);
    reporter.end(at);
  };
  const onError = (event: SyntheticEvent<HTMLVideoElement>) => {
    if (ready.current) onPosition(event.currentTarget.currentTime);
    onFailure();
  };

  return (
    <div className="vx-video-frame">
      <video
        data-testid="video-file"
        src={src}
        title={title}
        controls
        preload="none"
        playsInline
        onLoadedMetadata={onLoadedMetadata}
        onSeeked={onSeeked}
        onTimeUpdate={onTimeUpdate}
        onPause={onPause}
        onEnded={onEnded}
        onError={onError}
      />
    </div>
  );
}
