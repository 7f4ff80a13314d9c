import type { Locale } from "../i18n/locale";
import type { MessageValues } from "../i18n/messages";
import type { Role } from "../frame/member";
import { HOME } from "../frame/routes";
import type { KnownRoute } from "../frame/routes";
import type { Notification } from "../service";

export interface NotificationTitle {
  text: string;
  /** The language of the text a member wrote, when the title carries one. */
  lang: Locale | null;
}

const str = (value: unknown): string => (typeof value === "string" ? value : "");

/**
 * The line that names a notification. Texts that other people wrote (announcements, test titles)
 * arrive only as message values, so they are shown as written and never read as markup.
 */
export function notificationTitle(
  entry: Pick<Notification, "kind" | "params">,
  locale: Locale,
  text: (key: string, values?: MessageValues) => string,
): NotificationTitle {
  const params = entry.params ?? {};
  if (entry.kind === "announcement_posted") {
    const marathi = str(params.textMr);
    const useMarathi = locale === "mr" && marathi.trim() !== "";
    return {
      text: text("notifications.kind.announcement_posted", {
        classroom: str(params.classroom),
        text: useMarathi ? marathi : str(params.textEn),
      }),
      lang: useMarathi ? "mr" : "en",
    };
  }
  return {
    text: text(`desktop.notifications.kind.${str(entry.kind)}`, { title: str(params.title) }),
    lang: null,
  };
}

/** Where opening a notification leads. */
export function notificationTarget(entry: Pick<Notification, "kind">, role: Role): KnownRoute {
  return role === "student" && entry.kind === "result_released" ? { name: "results" } : HOME;
}

/** The notifications of one school, in the service's order; a malformed list counts as empty. */
export function ofSchool(list: unknown, schoolId: string): Notification[] {
  if (!Array.isArray(list)) return [];
  return list.filter(
    (entry): entry is Notification =>
      typeof entry === "object" &&
      entry !== null &&
      (entry as Notification).schoolId === schoolId &&
      typeof (entry as Notification).id === "string",
  );
}

export function unreadCount(list: unknown, schoolId: string): number {
  return ofSchool(list, schoolId).filter((entry) => entry.readAt === null).length;
}
