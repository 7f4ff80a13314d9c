import { member } from "../mapping";
import { op } from "../operation";
import type {
  AcademicYear,
  Announcement,
  Assignment,
  ClassMarksReport,
  Classroom,
  Id,
  IsoTime,
  Locale,
  NewAnnouncement,
  NewClassroom,
  Role,
  RosterStudent,
} from "./records";

export type MemberStatus = "active" | "suspended" | "deactivated";

export interface Member {
  membershipId: Id;
  appUserId: Id;
  displayName: string;
  username: string;
  role: Role;
  status: MemberStatus;
  capabilities: string[];
  mfaRequired: boolean;
  revision: number;
  // Set by the service for a deactivated member who may come back; an account closed by a
  // privacy deletion never is.
  reactivatable?: boolean;
}

export interface Invitation {
  id: Id;
  recipientEmail: string;
  displayName: string;
  role: "teacher" | "school_admin";
  classroomIds: Id[];
  capabilities: string[];
  status: "open" | "reserved" | "consumed" | "revoked";
  expiresAt: IsoTime;
}

export interface NewInvitation {
  recipientEmail: string;
  displayName: string;
  role: "teacher" | "school_admin";
  capabilities?: string[];
  classroomIds?: Id[];
}

export interface SchoolSettings {
  defaultLocale: Locale;
  timezone: string;
  reviewPolicy: "single_reviewer" | "second_reviewer_required" | "self_allowed" | "independent";
  staffMfaPolicy: "privileged" | "all_staff";
  printEnabled: boolean;
  practiceAnalyticsEnabled: boolean;
  practiceDetailVisible: boolean;
  aiEnabled: boolean;
  revision: number;
}

// One switch with its new value, plus the revision the screen last read.
export type SettingsChange = Partial<Omit<SchoolSettings, "revision">> & {
  expectedRevision: number;
};

export interface MemberStatusChange {
  status: "active" | "suspended";
  reason: string;
  expectedRevision: number;
}

export interface MemberRoleChange {
  role: "teacher" | "student";
  reason: string;
  expectedRevision: number;
}

// People, invitations, classes, years, settings and reports of a school administrator.
export const schoolAdmin = {
  members: op<(schoolId: Id) => Member[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/members",
    args: ["schoolId"],
    value: member("members"),
  }),
  invitations: op<(schoolId: Id) => Invitation[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/invitations",
    args: ["schoolId"],
    value: member("invitations"),
  }),
  issueInvitation: op<(schoolId: Id, request: NewInvitation) => Invitation>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/invitations",
    args: ["schoolId", "request"],
    body: "request",
    value: member("invitation"),
  }),
  revokeInvitation: op<(schoolId: Id, invitationId: Id) => Invitation>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/invitations/{invitationId}/revoke",
    args: ["schoolId", "invitationId"],
    value: "body",
  }),
  academicYears: op<(schoolId: Id) => AcademicYear[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/academic-years",
    args: ["schoolId"],
    value: member("academicYears"),
  }),
  classrooms: op<(schoolId: Id) => Classroom[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId"],
    value: member("classrooms"),
  }),
  createClassroom: op<(schoolId: Id, request: NewClassroom) => Classroom>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  students: op<(schoolId: Id, classroomId?: Id | null) => RosterStudent[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/students",
    args: ["schoolId", "classroomId"],
    query: ["classroomId"],
    value: member("students"),
  }),
  assignments: op<(schoolId: Id) => Assignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId"],
    value: member("assignments"),
  }),
  classMarks: op<(schoolId: Id, assignmentId: Id) => ClassMarksReport>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-marks",
    args: ["schoolId", "assignmentId"],
    query: ["assignmentId"],
    value: "body",
  }),
  settings: op<(schoolId: Id) => SchoolSettings>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/settings",
    args: ["schoolId"],
    value: "body",
  }),
  updateSettings: op<(schoolId: Id, request: SettingsChange) => SchoolSettings>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/settings",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  setMemberStatus: op<(schoolId: Id, membershipId: Id, request: MemberStatusChange) => Member>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/status",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: "body",
  }),
  changeMemberRole: op<(schoolId: Id, membershipId: Id, request: MemberRoleChange) => Member>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/role",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: "body",
  }),
  postAnnouncement: op<(schoolId: Id, classroomId: Id, request: NewAnnouncement) => Announcement>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: "body",
  }),
};
