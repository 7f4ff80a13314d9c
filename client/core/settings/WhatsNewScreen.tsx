import { useI18n } from "../i18n/I18nProvider";
import { RELEASES, releaseDate } from "./whatsNew";

export function WhatsNewScreen() {
  const { t, text, locale } = useI18n();
  return (
    <section
      className="vx-page vx-stack vx-whats-new"
      data-density="compact"
      data-testid="whats-new"
    >
      <h1>{t("whatsNew.title")}</h1>
      <p className="vx-muted">{t("whatsNew.lead")}</p>
      {RELEASES.map((release) => (
        <section
          key={release.id}
          className="vx-card vx-stack-tight"
          data-testid={`release-${release.id}`}
          aria-labelledby={`vx-release-${release.id}`}
        >
          <h2 id={`vx-release-${release.id}`}>
            <time dateTime={release.date}>{releaseDate(release.date, locale)}</time>
          </h2>
          <ul className="vx-whats-new__notes">
            {release.notes.map((note) => (
              <li key={note}>{text(`whatsNew.note.${note}`)}</li>
            ))}
          </ul>
        </section>
      ))}
    </section>
  );
}
