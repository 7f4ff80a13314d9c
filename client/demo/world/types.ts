import type { Account, GateCode } from "../../core/service/catalogue/session";
import type {
  AcademicYear,
  Announcement,
  Classroom,
  Id,
  IsoTime,
  Locale,
  Role,
} from "../../core/service/catalogue/records";
import type { Notification } from "../../core/service/catalogue/notifications";
import type { SchoolProfile } from "../../core/service/catalogue/profile";
import type { MemberStatus, SchoolSettings } from "../../core/service/catalogue/schoolAdmin";

export type Persona = "student" | "teacher" | "school_admin";

export const PERSONAS: readonly Persona[] = ["student", "teacher", "school_admin"];

export function isPersona(value: unknown): value is Persona {
  return typeof value === "string" && (PERSONAS as readonly string[]).includes(value);
}

export interface DemoAccount {
  appUserId: Id;
  accountKind: Account["accountKind"];
  displayName: string;
  username: string;
  preferredLocale: Locale | null;
  gate: GateCode | null;
  consentState: string | null;
  currentNoticeId: Id | null;
  examTourCompletedAt: IsoTime | null;
}

export interface DemoMembership {
  membershipId: Id;
  appUserId: Id;
  schoolId: Id;
  role: Role;
  capabilities: string[];
  status: MemberStatus;
  mfaRequired: boolean;
  rollNumber: number | null;
  // For students: the classes they sit in.
  classroomIds: Id[];
  revision: number;
  // Why a deactivated membership ended: a completed privacy deletion closes it for good.
  deactivatedBy?: "privacy_deletion" | "school";
}

export interface DemoNotice {
  id: Id;
  version: number;
  title: { en: string; mr: string };
  body: { en: string; mr: string };
  effectiveOn: string;
  contentHash: string;
  requiresFreshConsent: boolean;
}

export interface DemoNotification extends Notification {
  appUserId: Id;
}

// Everything one sample school holds. The three personas share it for the life of the page.
export interface DemoSchoolData {
  school: { schoolId: Id; name: string };
  settings: SchoolSettings;
  profile: SchoolProfile;
  academicYears: AcademicYear[];
  classrooms: Classroom[];
  accounts: DemoAccount[];
  memberships: DemoMembership[];
  personas: Record<Persona, Id>;
  notices: DemoNotice[];
  notifications: DemoNotification[];
  announcements: Announcement[];
}
