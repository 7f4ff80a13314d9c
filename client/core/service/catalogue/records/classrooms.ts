// Academic years, classrooms and their students.

import { str, num, oneOf, openText, nullable, optional, list, record, required } from "../../shape";
import { classLevelShape, type ClassLevel, type Id, type IsoDate } from "./common";

export interface AcademicYear {
  id: Id;
  label: string;
  startsOn: IsoDate;
  endsOn: IsoDate;
  status: "planned" | "current" | "closed";
}

export interface Classroom {
  id: Id;
  academicYearId: Id;
  name: string;
  standard: ClassLevel;
  medium: "en" | "mr" | "semi";
  teacherMembershipIds: Id[];
}

export interface NewClassroom {
  academicYearId: Id;
  name: string;
  standard: ClassLevel;
  medium: Classroom["medium"];
}

export interface RosterStudent {
  membershipId: Id;
  appUserId?: Id;
  displayName: string;
  username?: string;
  status: "active" | "suspended" | "deactivated" | (string & {});
  rollNumber: number | null;
  classroomIds: Id[];
}

export const academicYearShape = record<AcademicYear>({
  id: required(str),
  label: str,
  startsOn: str,
  endsOn: str,
  status: oneOf("planned", "current", "closed"),
});

export const classroomShape = record<Classroom>({
  id: required(str),
  academicYearId: str,
  name: str,
  standard: classLevelShape,
  medium: oneOf("en", "mr", "semi"),
  teacherMembershipIds: list(str),
});

export const rosterStudentShape = record<RosterStudent>({
  membershipId: required(str),
  appUserId: optional(str),
  displayName: str,
  username: optional(str),
  status: openText(),
  rollNumber: nullable(num),
  classroomIds: list(str),
});
