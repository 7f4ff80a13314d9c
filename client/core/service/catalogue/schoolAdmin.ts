import { str, num, bool, oneOf, optional, list, record, required } from "../shape";
import {
  academicYearShape,
  announcementShape,
  assignmentShape,
  classMarksReportShape,
  classroomShape,
  rosterStudentShape,
} from "./records";
import { member, read } from "../mapping";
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

// How each answer is read.
/** Every capability a member can hold, in the order the editor shows them. */
export const CAPABILITIES = [
  "school.admin",
  "members.manage",
  "students.manage",
  "content.author",
  "content.review",
  "content.publish",
  "grades.release",
] as const;

export type Capability = (typeof CAPABILITIES)[number];

export function isCapability(name: string): name is Capability {
  return (CAPABILITIES as readonly string[]).includes(name);
}

// Holding any of these makes the service require two-step verification.
export const CAPABILITIES_NEEDING_MFA: ReadonlySet<string> = new Set<Capability>([
  "school.admin",
  "content.review",
  "content.publish",
  "grades.release",
]);

export const memberShape = record<Member>({
  membershipId: required(str),
  appUserId: required(str),
  displayName: str,
  username: str,
  role: oneOf("student", "teacher", "school_admin"),
  status: oneOf("active", "suspended", "deactivated"),
  capabilities: list(str),
  mfaRequired: bool,
  revision: num,
  reactivatable: optional(bool),
});

export const invitationShape = record<Invitation>({
  id: required(str),
  recipientEmail: str,
  displayName: str,
  role: oneOf("teacher", "school_admin"),
  classroomIds: list(str),
  capabilities: list(str),
  status: oneOf("open", "reserved", "consumed", "revoked"),
  expiresAt: str,
});

export const schoolSettingsShape = record<SchoolSettings>({
  defaultLocale: oneOf("en", "mr"),
  timezone: str,
  reviewPolicy: oneOf("single_reviewer", "second_reviewer_required", "self_allowed", "independent"),
  staffMfaPolicy: oneOf("privileged", "all_staff"),
  printEnabled: bool,
  practiceAnalyticsEnabled: bool,
  practiceDetailVisible: bool,
  aiEnabled: bool,
  revision: num,
});

// People, invitations, classes, years, settings and reports of a school administrator.
export const schoolAdmin = {
  members: op<(schoolId: Id) => Member[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/members",
    args: ["schoolId"],
    value: member("members", list(memberShape)),
  }),
  invitations: op<(schoolId: Id) => Invitation[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/invitations",
    args: ["schoolId"],
    value: member("invitations", list(invitationShape)),
  }),
  issueInvitation: op<(schoolId: Id, request: NewInvitation) => Invitation>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/invitations",
    args: ["schoolId", "request"],
    body: "request",
    value: member("invitation", invitationShape),
  }),
  revokeInvitation: op<(schoolId: Id, invitationId: Id) => Invitation>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/invitations/{invitationId}/revoke",
    args: ["schoolId", "invitationId"],
    value: read(invitationShape),
  }),
  academicYears: op<(schoolId: Id) => AcademicYear[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/academic-years",
    args: ["schoolId"],
    value: member("academicYears", list(academicYearShape)),
  }),
  classrooms: op<(schoolId: Id) => Classroom[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId"],
    value: member("classrooms", list(classroomShape)),
  }),
  createClassroom: op<(schoolId: Id, request: NewClassroom) => Classroom>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms",
    args: ["schoolId", "request"],
    body: "request",
    value: read(classroomShape),
  }),
  students: op<(schoolId: Id, classroomId?: Id | null) => RosterStudent[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/students",
    args: ["schoolId", "classroomId"],
    query: ["classroomId"],
    value: member("students", list(rosterStudentShape)),
  }),
  assignments: op<(schoolId: Id) => Assignment[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    args: ["schoolId"],
    value: member("assignments", list(assignmentShape)),
  }),
  classMarks: op<(schoolId: Id, assignmentId: Id) => ClassMarksReport>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/reports/class-marks",
    args: ["schoolId", "assignmentId"],
    query: ["assignmentId"],
    value: read(classMarksReportShape),
  }),
  settings: op<(schoolId: Id) => SchoolSettings>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/settings",
    args: ["schoolId"],
    value: read(schoolSettingsShape),
  }),
  updateSettings: op<(schoolId: Id, request: SettingsChange) => SchoolSettings>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/settings",
    args: ["schoolId", "request"],
    body: "request",
    value: read(schoolSettingsShape),
  }),
  setMemberStatus: op<(schoolId: Id, membershipId: Id, request: MemberStatusChange) => Member>({
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/status",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: read(memberShape),
  }),
  changeMemberRole: op<(schoolId: Id, membershipId: Id, request: MemberRoleChange) => Member>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/members/{membershipId}/role",
    args: ["schoolId", "membershipId", "request"],
    body: "request",
    value: read(memberShape),
  }),
  postAnnouncement: op<(schoolId: Id, classroomId: Id, request: NewAnnouncement) => Announcement>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/classrooms/{classroomId}/announcements",
    args: ["schoolId", "classroomId", "request"],
    body: "request",
    value: read(announcementShape),
  }),
};
