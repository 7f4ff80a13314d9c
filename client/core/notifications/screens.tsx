import { useMemo } from "react";
import { useAppDeps } from "../boot/ServicesProvider";
import { useMember } from "../frame/member";
import type { ScreenProps } from "../frame/registry";
import type { ScreenTable } from "../frame/RouteScreen";
import { ok } from "../result";
import { AnnounceScreen } from "./AnnounceScreen";
import type { AnnounceDeps } from "./AnnounceScreen";
import { NotificationsScreen } from "./NotificationsScreen";
import type { NotificationsDeps } from "./NotificationsScreen";
import "./notifications.css";

function NotificationsRoute({ navigate }: ScreenProps) {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<NotificationsDeps>(
    () => ({
      list: () => app.api.notifications.list(),
      markRead: (id) => app.api.notifications.markRead(id),
    }),
    [app],
  );
  return <NotificationsScreen deps={deps} member={member} navigate={navigate} />;
}

function AnnounceRoute() {
  const app = useAppDeps();
  const member = useMember();
  const admin = member.role === "school_admin";
  const deps = useMemo<AnnounceDeps>(
    () => ({
      classrooms: async (schoolId) => {
        const read = admin
          ? await app.api.schoolAdmin.classrooms(schoolId)
          : await app.api.teacher.classrooms(schoolId);
        // An entry that is no class at all cannot be offered; the others still can.
        return read.ok && Array.isArray(read.value)
          ? ok(read.value.filter((room) => typeof room === "object" && room !== null))
          : read;
      },
      announcements: (schoolId, classroomId) =>
        app.api.notifications.announcements(schoolId, classroomId),
      post: (schoolId, classroomId, request) =>
        admin
          ? app.api.schoolAdmin.postAnnouncement(schoolId, classroomId, request)
          : app.api.teacher.postAnnouncement(schoolId, classroomId, request),
      now: app.now,
    }),
    [app, admin],
  );
  return <AnnounceScreen deps={deps} member={member} />;
}

/** The notifications screen for every role, announcements for those who post to classes. */
export const notificationsScreens: ScreenTable = {
  notifications: NotificationsRoute,
  announce: AnnounceRoute,
};
