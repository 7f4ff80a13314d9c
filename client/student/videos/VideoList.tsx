import { useId, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { chapterLabel } from "../../shared/chapterLabels";
import type { VideosDeps } from "./deps";
import { videoListView, type VideoItem } from "./model";
import { VideoCard } from "./VideoCard";

export function VideoList({ deps, onOpen }: { deps: VideosDeps; onOpen(id: string): void }) {
  const { t } = useI18n();
  const read = useScreenRead(() => deps.media.gallery.list(deps.schoolId), [deps], {
    remember: "student.videos",
  });
  return (
    <ScreenReadView state={read.state} reload={read.reload}>
      {(items) =>
        items.length === 0 ? (
          <div className="vx-card">
            <h2>{t("desktop.videos.empty")}</h2>
            <p className="vx-muted">{t("desktop.videos.emptyBody")}</p>
          </div>
        ) : (
          <Listing items={items} deps={deps} onOpen={onOpen} />
        )
      }
    </ScreenReadView>
  );
}

function Listing({
  items,
  deps,
  onOpen,
}: {
  items: VideoItem[];
  deps: VideosDeps;
  onOpen(id: string): void;
}) {
  const { t } = useI18n();
  const [chosen, setChosen] = useState<string | null>(null);
  const filterId = useId();
  const view = videoListView(items, chosen);
  const cards = (list: VideoItem[]) => (
    <div className="vx-video-grid">
      {list.map((item) => (
        <VideoCard key={item.id} item={item} images={deps.images} onOpen={() => onOpen(item.id)} />
      ))}
    </div>
  );
  return (
    <>
      {view.chapters.length >= 2 ? (
        <div className="vx-cluster" role="group" aria-labelledby={filterId}>
          <span id={filterId} className="vx-field-label">
            {t("desktop.videos.filterTitle")}
          </span>
          <button
            type="button"
            className="vx-button"
            aria-pressed={view.chapter === null}
            onClick={() => setChosen(null)}
          >
            {t("desktop.videos.allChapters")}
          </button>
          {view.chapters.map((key) => (
            <button
              key={key}
              type="button"
              className="vx-button"
              aria-pressed={view.chapter === key}
              onClick={() => setChosen(key)}
            >
              {chapterLabel(key)}
            </button>
          ))}
        </div>
      ) : null}
      {view.inProgress.length > 0 ? (
        <section className="vx-stack-tight" data-testid="videos-continue">
          <h2>{t("desktop.videos.continue")}</h2>
          {cards(view.inProgress)}
        </section>
      ) : null}
      <section className="vx-stack-tight" data-testid="videos-all">
        <h2>{t("desktop.videos.all")}</h2>
        {cards(view.shown)}
      </section>
    </>
  );
}
