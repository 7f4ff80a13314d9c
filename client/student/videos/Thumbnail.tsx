import { useEffect, useState } from "react";
import type { ImageLoader } from "../../core/boot/appDeps";
import { useI18n } from "../../core/i18n/I18nProvider";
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
  const [shown, setShown] = useState<{ url: string; src: string } | null>(null);
  const [broken, setBroken] = useState<string | null>(null);

  useEffect(() => {
    if (url === null || !mayLoadThumbnail(url)) return;
    let live = true;
    let made: string | null = null;
    images.src(url).then(
      (src) => {
        made = src;
        if (live && isDisplayableImage(src)) setShown({ url, src });
        else images.release(src);
      },
      () => undefined,
    );
    return () => {
      live = false;
      if (made !== null) images.release(made);
    };
  }, [url, images]);

  if (shown !== null && shown.url === url && broken !== shown.src) {
    return (
      <img
        className="vx-video-card__image"
        src={shown.src}
        alt=""
        onError={() => setBroken(shown.src)}
      />
    );
  }
  return <span className="vx-video-card__source">{t(SOURCE_KEY[source])}</span>;
}
