import { useI18n } from "../i18n/I18nProvider";
import type { MessageLanguage } from "./announceForm";

export interface AnnouncePreviewProps {
  schoolName: string;
  className: string | null;
  tab: MessageLanguage;
  en: string;
  mr: string;
  days: number | null;
}

/** The draft as students of the class would see it. */
export function AnnouncePreview({
  schoolName,
  className,
  tab,
  en,
  mr,
  days,
}: AnnouncePreviewProps) {
  const { t } = useI18n();
  const hasEn = en.trim() !== "";
  const hasMr = mr.trim() !== "";
  // Students reading in Marathi get the English text when the class has no Marathi version.
  const fallback = tab === "mr" && !hasMr && hasEn;
  const shown: { text: string; lang: MessageLanguage } | null =
    tab === "en"
      ? hasEn
        ? { text: en, lang: "en" }
        : null
      : hasMr
        ? { text: mr, lang: "mr" }
        : fallback
          ? { text: en, lang: "en" }
          : null;

  return (
    <section
      className="vx-card vx-stack-tight vx-announce__preview"
      data-testid="announce-preview"
      aria-labelledby="vx-announce-preview"
    >
      <h2 id="vx-announce-preview">{t("desktop.announce.preview")}</h2>
      <p className="vx-muted">{t("desktop.announce.previewHint")}</p>
      <div className="vx-announce__sample vx-stack-tight">
        <div className="vx-row">
          <span className="vx-muted">{schoolName}</span>
          <span className="vx-chip">{t("desktop.announce.previewDraft")}</span>
        </div>
        <strong>{className ?? t("desktop.announce.class")}</strong>
        {shown ? (
          <>
            {fallback ? (
              <span className="vx-chip" lang="en">
                {t("desktop.announce.tab.en")}
              </span>
            ) : null}
            <p
              className="vx-announce__message"
              lang={shown.lang}
              data-testid="announce-preview-text"
            >
              {shown.text}
            </p>
          </>
        ) : (
          <p className="vx-muted" data-testid="announce-preview-empty">
            {t("desktop.announce.previewEmpty")}
          </p>
        )}
        {days !== null ? (
          <p className="vx-muted">{t("desktop.announce.previewDuration", { days })}</p>
        ) : null}
      </div>
      {shown ? (
        <p className="vx-muted">
          {t(fallback ? "desktop.announce.previewFallback" : "desktop.announce.previewCaption")}
        </p>
      ) : null}
    </section>
  );
}
