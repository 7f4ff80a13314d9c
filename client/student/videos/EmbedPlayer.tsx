import { useEffect, useRef, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { embedAddressOf } from "../../shared/videoLinks";

const SANDBOX = "allow-scripts allow-same-origin allow-presentation";
const ALLOW = "fullscreen; picture-in-picture; encrypted-media";

/**
 * A provider's player, behind a gate: nothing of the provider loads until the student asks. The
 * frame shows our own rebuilding of the service's link, never the address the service sent.
 */
export function EmbedPlayer({
  title,
  playback,
}: {
  title: string;
  playback: { provider: unknown; embedUrl: unknown; canonicalUrl: unknown };
}) {
  const { t } = useI18n();
  const [loaded, setLoaded] = useState(false);
  const frame = useRef<HTMLIFrameElement>(null);
  const address = embedAddressOf(playback);

  useEffect(() => {
    if (loaded) frame.current?.focus();
  }, [loaded]);

  if (address === null) {
    return (
      <p className="vx-notice vx-notice--danger" data-testid="video-link-invalid">
        {t("desktop.videos.linkInvalid")}
      </p>
    );
  }
  if (!loaded) {
    return (
      <div className="vx-video-gate vx-stack-tight" data-testid="video-gate">
        <p>{t("desktop.videos.embedNote")}</p>
        <div>
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="video-load"
            onClick={() => setLoaded(true)}
          >
            {t("desktop.videos.load")}
          </button>
        </div>
      </div>
    );
  }
  return (
    <div className="vx-video-frame">
      <iframe
        ref={frame}
        data-testid="video-embed"
        title={title}
        src={address}
        sandbox={SANDBOX}
        allow={ALLOW}
        referrerPolicy="strict-origin-when-cross-origin"
      />
    </div>
  );
}
