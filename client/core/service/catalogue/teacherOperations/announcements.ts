// Announcements a teacher posts to a class.

import { announcementShape } from "../records";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Announcement, Id, NewAnnouncement } from "../records";

export const teacherAnnouncements = {
  postAnnouncement: op<(schoolId: Id, classroomId: Id, request: NewAnnouncement) => Announcement>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: read(announcementShape),
  }),
};
