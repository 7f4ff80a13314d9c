import { member } from "../mapping";
import { op } from "../operation";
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

export const notifications = {
  list: op<() => NotificationList>({
    method: "GET",
    path: "/api/v1/notifications",
    args: [],
    value: "body",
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
    value: member("announcements"),
  }),
};
