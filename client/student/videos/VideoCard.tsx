import type { ImageLoader } from "../../core/boot/appDeps";
import { useI18n } from "../../core/i18n/I18nProvider";
import { chapterLabel } from "../../shared/chapterLabels";
import { lengthText } from "../../shared/videoLength";
import { isInProgress, type VideoItem } from "./model";
import { Thumbnail } from "./Thumbnail";

export function VideoCard({
  item,
  images,
  onOpen,
}: {
  item: VideoItem;
  images: ImageLoader;
  onOpen(): void;
}) {
  const { t } = useI18n();
  const length = lengthText(item.durationSeconds);
  const meta = [
    item.chapterKey ? chapterLabel(item.chapterKey) : null,
    length === null ? null : t("desktop.videos.duration", { time: length }),
  ].filter((part): part is string => part !== null);
  const watched = item.progress?.completed === true;
  return (
    <article className="vx-video-card" data-testid={`video-card-${item.id}`}>
      <button type="button" className="vx-video-card__open" onClick={onOpen}>
        <span className="vx-video-card__cover">
          <Thumbnail url={item.thumbnail?.url ?? null} source={item.source} images={images} />
          {length !== null ? <span className="vx-video-card__length">{length}</span> : null}
        </span>
        <span className="vx-video-card__title">{item.title}</span>
      </button>
      {meta.length > 0 ? <p className="vx-muted vx-video-card__meta">{meta.join(" · ")}</p> : null}
      <p className="vx-video-card__status">
        {watched ? (
          <span className="vx-chip" data-status="watched" data-testid="video-watched">
            {t("desktop.videos.watched")}
          </span>
        ) : isInProgress(item) ? (
          t("desktop.videos.resumeAt", {
            time: lengthText(item.progress!.positionSeconds) ?? "0:00",
          })
        ) : (
          t("desktop.videos.notStarted")
        )}
      </p>
    </article>
  );
}
