import type { ImageLoader } from "../../core/boot/appDeps";
import { useI18n } from "../../core/i18n/I18nProvider";
import { useLoadedImage } from "../../core/ui/useLoadedImage";
import { isDisplayableImage, mayLoadThumbnail } from "./addresses";
import type { VideoSource } from "./model";

const SOURCE_KEY = {
  youtube: "desktop.videos.source.youtube",
  vimeo: "desktop.videos.source.vimeo",
  upload: "desktop.videos.source.upload",
} as const;

/** The video's cover through the image loader, or its source's name when there is none. */
export function Thumbnail({
  url,
  source,
  images,
}: {
  url: string | null;
  source: VideoSource;
  images: ImageLoader;
}) {
  const { t } = useI18n();
  const image = useLoadedImage(images, url, mayLoadThumbnail, isDisplayableImage);
  if (image !== null) {
    return <img className="vx-video-card__image" src={image.src} alt="" onError={image.onError} />;
  }
  return <span className="vx-video-card__source">{t(SOURCE_KEY[source])}</span>;
}
