import { useI18n } from "../i18n/I18nProvider";
import type { Announcement } from "../service";

export interface AnnouncementListProps {
  announcements: readonly Announcement[];
  now: number;
}

function showing(announcement: Announcement, now: number): boolean {
  const until = Date.parse(announcement.expiresAt);
  return !Number.isNaN(until) && until > now;
}

/** A class's announcements, as posted; texts are shown as written, never as markup. */
export function AnnouncementList({ announcements, now }: AnnouncementListProps) {
  const { t, formatDateTime } = useI18n();
  return (
    <section
      className="vx-card vx-stack-tight"
      data-testid="announcement-list"
      aria-labelledby="vx-announcement-list"
    >
      <h2 id="vx-announcement-list" className="vx-row">
        <span>{t("mobile.home.announcements")}</span>
        <span className="vx-chip">{announcements.length}</span>
      </h2>
      {announcements.length === 0 ? (
        <p className="vx-muted">{t("mobile.teacher.rd.announce.empty")}</p>
      ) : (
        <ul className="vx-announce__list">
          {announcements.map((entry) => {
            const live = showing(entry, now);
            return (
              <li
                key={entry.id}
                className="vx-announce__entry vx-stack-tight"
                data-testid={`announcement-${entry.id}`}
              >
                <p className="vx-announce__message" lang="en">
                  {entry.text?.en ?? ""}
                </p>
                {entry.text?.mr ? (
                  <p className="vx-announce__message" lang="mr">
                    {entry.text.mr}
                  </p>
                ) : null}
                <div className="vx-row">
                  <span className="vx-muted">
                    {t("mobile.teacher.announce.window", {
                      posted: formatDateTime(entry.createdAt),
                      until: formatDateTime(entry.expiresAt),
                    })}
                  </span>
                  <span className="vx-chip" data-status={live ? "showing" : "ended"}>
                    {t(live ? "mobile.teacher.announce.showing" : "mobile.teacher.announce.ended")}
                  </span>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
