import { list } from "../shape";
import { assignmentShape, rosterStudentShape } from "./records";
import { member, read } from "../mapping";
import { op } from "../operation";
import type { Assignment, Id, RosterStudent } from "./records";

// Students of a class and the recipients of a class test.
export const teacherRoster = {
  students: op<(schoolId: Id, classroomId: Id) => RosterStudent[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/students",
    args: ["schoolId", "classroomId"],
    query: ["classroomId"],
    value: member("students", list(rosterStudentShape)),
  }),
  setRecipients: op<
    (schoolId: Id, assignmentId: Id, expectedRevision: number, membershipIds: Id[]) => Assignment
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}/recipients",
    args: ["schoolId", "assignmentId", "expectedRevision", "membershipIds"],
    body: ({ expectedRevision, membershipIds }) => ({
      expectedRevision,
      recipients: (membershipIds as Id[]).map((membershipId) => ({ membershipId })),
    }),
    value: read(assignmentShape),
  }),
};
