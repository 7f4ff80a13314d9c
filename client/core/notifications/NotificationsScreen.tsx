import { useRef, useState } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { Icon } from "../frame/Icon";
import type { Member } from "../frame/member";
import type { Navigate } from "../frame/routes";
import type { ApiSlice, Notification } from "../service";
import { ScreenReadView } from "../ui/ScreenReadView";
import { useActionRunner } from "../ui/useActionRunner";
import { useScreenRead } from "../ui/useScreenRead";
import { notificationTarget, notificationTitle, ofSchool } from "./titles";

/** What the screen calls of `api`. */
export type NotificationsCalls = { notifications: "list" | "markRead" };

export interface NotificationsScreenProps {
  api: ApiSlice<NotificationsCalls>;
  member: Pick<Member, "role" | "schoolId">;
  navigate: Navigate;
}

export function NotificationsScreen({ api, member, navigate }: NotificationsScreenProps) {
  const { t, text, locale, errorText, formatDateTime } = useI18n();
  const read = useScreenRead(() => api.notifications.list(), [api]);
  const runner = useActionRunner();
  const [marked, setMarked] = useState<ReadonlySet<string>>(new Set());
  const [failed, setFailed] = useState<Notification | null>(null);
  const opening = useRef(false);

  const isRead = (entry: Notification) => entry.readAt !== null || marked.has(entry.id);

  const open = async (entry: Notification) => {
    if (opening.current || runner.busy) return;
    opening.current = true;
    try {
      if (!isRead(entry)) {
        const outcome = await runner.run(() => api.notifications.markRead(entry.id));
        if (outcome === null) return;
        if (!outcome.ok) {
          setFailed(entry);
          return;
        }
        setMarked((old) => new Set(old).add(entry.id));
      }
      setFailed(null);
      navigate(notificationTarget(entry, member.role));
    } finally {
      opening.current = false;
    }
  };

  return (
    <section
      className="vx-page vx-stack vx-notifications"
      data-density="compact"
      data-testid="notifications"
    >
      <h1>{t("desktop.notifications.title")}</h1>
      {runner.error && failed ? (
        <div className="vx-notice vx-notice--danger" role="alert" data-testid="notifications-error">
          <p>{errorText(runner.error.code)}</p>
          <div>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              onClick={() => void open(failed)}
            >
              {t("desktop.common.retry")}
            </button>
          </div>
        </div>
      ) : null}
      <ScreenReadView state={read.state} reload={read.reload}>
        {(value) => {
          const entries = ofSchool(value.notifications, member.schoolId);
          if (entries.length === 0) {
            return <p className="vx-muted">{t("desktop.notifications.empty")}</p>;
          }
          return (
            <ul className="vx-notifications__list">
              {entries.map((entry) => {
                const done = isRead(entry);
                const title = notificationTitle(entry, locale, text);
                return (
                  <li
                    key={entry.id}
                    className="vx-card vx-notifications__entry"
                    data-testid={`notification-${entry.id}`}
                    data-read={done ? "true" : "false"}
                  >
                    <span className="vx-notifications__icon">
                      <Icon name="notifications" />
                    </span>
                    <div className="vx-notifications__body">
                      <p className="vx-notifications__title" lang={title.lang ?? undefined}>
                        {title.text}
                      </p>
                      <time className="vx-muted" dateTime={entry.createdAt}>
                        {formatDateTime(entry.createdAt)}
                      </time>
                    </div>
                    <div className="vx-cluster">
                      {done ? null : (
                        <span className="vx-chip vx-notifications__new">
                          {t("desktop.notifications.unread")}
                        </span>
                      )}
                      <button
                        type="button"
                        className="vx-button vx-button--secondary"
                        data-testid={`notification-${entry.id}-${done ? "open" : "mark"}`}
                        aria-busy={runner.busy}
                        onClick={() => void open(entry)}
                      >
                        {t(done ? "desktop.notifications.open" : "desktop.notifications.markRead")}
                      </button>
                    </div>
                  </li>
                );
              })}
            </ul>
          );
        }}
      </ScreenReadView>
    </section>
  );
}
