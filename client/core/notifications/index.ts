export {
  NotificationsScreen,
  type NotificationsCalls,
  type NotificationsScreenProps,
} from "./NotificationsScreen";
export { AnnounceScreen, type AnnounceCalls, type AnnounceScreenProps } from "./AnnounceScreen";
export {
  notificationTitle,
  notificationTarget,
  ofSchool,
  unreadCount,
  type NotificationTitle,
} from "./titles";
export {
  classesFor,
  draftProblem,
  newAnnouncement,
  parseDays,
  tabForKey,
  type AnnounceDraft,
  type MessageLanguage,
} from "./announceForm";
export { notificationsRoute, announceRoute } from "./routes";
