import { useAppDeps } from "../boot/ServicesProvider";
import { useMember } from "../frame/member";
import type { ScreenProps } from "../frame/registry";
import type { ScreenTable } from "../frame/RouteScreen";
import { useApi } from "../service/useApi";
import { AnnounceScreen, type AnnounceCalls } from "./AnnounceScreen";
import { NotificationsScreen, type NotificationsCalls } from "./NotificationsScreen";
import "./notifications.css";

function NotificationsRoute({ navigate }: ScreenProps) {
  return (
    <NotificationsScreen
      api={useApi<NotificationsCalls>()}
      member={useMember()}
      navigate={navigate}
    />
  );
}

function AnnounceRoute() {
  return (
    <AnnounceScreen api={useApi<AnnounceCalls>()} now={useAppDeps().now} member={useMember()} />
  );
}

/** The notifications screen for every role, announcements for those who post to classes. */
export const notificationsScreens: ScreenTable = {
  notifications: NotificationsRoute,
  announce: AnnounceRoute,
};
