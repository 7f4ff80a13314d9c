// Announcements to a class.

import { str, record, required } from "../../shape";
import { localizedTextShape, type Id, type IsoTime, type LocalizedText } from "./common";

export interface NewAnnouncement {
  text: LocalizedText;
  expiresAt: IsoTime;
}

export interface Announcement {
  id: Id;
  classroomId: Id;
  text: LocalizedText;
  createdAt: IsoTime;
  expiresAt: IsoTime;
}

export const announcementShape = record<Announcement>({
  id: required(str),
  classroomId: str,
  text: localizedTextShape,
  createdAt: str,
  expiresAt: str,
});
