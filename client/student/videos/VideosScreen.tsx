import { useState } from "react";
import { useOnline } from "../../core/ui/useOnline";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { VideosDeps } from "./deps";
import { VideoList } from "./VideoList";
import { VideoView } from "./VideoView";
import "../desk.css";
import "./videos.css";

/** The videos route (`videos`): the school's videos, and one of them once opened. */
export function VideosScreen({ deps }: { deps: VideosDeps }) {
  const { t } = useI18n();
  const online = useOnline(deps.connectivity);
  const [open, setOpen] = useState<string | null>(null);
  return (
    <section className="vx-page vx-stack" data-testid="videos">
      <header>
        <p className="vx-eyebrow">{t("desktop.videos.eyebrow")}</p>
        <h1>{t("desktop.videos.title")}</h1>
      </header>
      {online ? null : (
        <p className="vx-notice vx-notice--warning" role="status">
          {t("desktop.videos.offline")}
        </p>
      )}
      {open === null ? (
        <VideoList deps={deps} onOpen={setOpen} />
      ) : (
        <VideoView deps={deps} itemId={open} onBack={() => setOpen(null)} />
      )}
    </section>
  );
}
