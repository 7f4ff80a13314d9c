import { computedFromBody } from "../mapping";
import { op } from "../operation";
import { isRecord, listOf, objectOf, requiredText, text, textOrNull } from "../readers";
import type { JsonRecord } from "../readers";
import type { Announcement, Id, IsoTime } from "./records";

export interface Notification {
  id: Id;
  schoolId: Id;
  kind: "assignment_published" | "result_released" | "announcement_posted" | (string & {});
  params: {
    assignmentId?: Id;
    title?: string;
    classroom?: string;
    textEn?: string;
    textMr?: string | null;
  };
  createdAt: IsoTime;
  readAt: IsoTime | null;
}

export interface NotificationList {
  notifications: Notification[];
  [other: string]: unknown;
}

function readNotification(entry: unknown): Notification | null {
  if (!isRecord(entry)) return null;
  const params = objectOf(entry.params);
  const readAt = entry.readAt;
  return {
    id: requiredText(entry.id, "notification id"),
    schoolId: text(entry.schoolId),
    kind: text(entry.kind),
    params: {
      assignmentId: textOrNull(params.assignmentId) ?? undefined,
      title: text(params.title),
      classroom: text(params.classroom),
      textEn: text(params.textEn),
      textMr: textOrNull(params.textMr),
    },
    createdAt: text(entry.createdAt),
    // Only a missing date means unread: a damaged one is not shown as news again and again.
    readAt: readAt === null || readAt === undefined ? null : text(readAt, String(readAt)),
  };
}

export function readNotificationList(body: JsonRecord): NotificationList {
  return { ...body, notifications: listOf(body.notifications, readNotification) };
}

export function readAnnouncement(entry: unknown): Announcement | null {
  if (!isRecord(entry)) return null;
  const message = objectOf(entry.text);
  return {
    id: requiredText(entry.id, "announcement id"),
    classroomId: text(entry.classroomId),
    text: { en: text(message.en), mr: textOrNull(message.mr) },
    createdAt: text(entry.createdAt),
    expiresAt: text(entry.expiresAt),
  };
}

export const notifications = {
  list: op<() => NotificationList>({
    method: "GET",
    path: "/api/v1/notifications",
    args: [],
    value: computedFromBody(readNotificationList),
  }),
  markRead: op<(notificationId: Id) => void>({
    method: "POST",
    path: "/api/v1/notifications/{notificationId}/read",
    args: ["notificationId"],
    value: "none",
  }),
  announcements: op<(schoolId: Id, classroomId: Id) => Announcement[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId"],
    value: computedFromBody((body) => listOf(body.announcements, readAnnouncement)),
  }),
};
