import type { DemoOperations } from "../routes/route";
import {
  create,
  extend,
  list,
  myAssignment,
  myAssignments,
  publish,
  read,
  readLedger,
  retake,
  setRecipients,
  voidAttempt,
} from "./operations";

// Class tests: their preparation, their ledger of attempts and the student's view of them.
export const assignmentOperations: DemoOperations = {
  "teacher.assignments": list,
  "schoolAdmin.assignments": list,
  "teacher.createAssignment": create,
  "teacher.assignment": read,
  "teacherRoster.setRecipients": setRecipients,
  "teacher.publishAssignment": publish,
  "teacherResults.attemptLedger": readLedger,
  "teacherResults.extendRecipient": extend,
  "teacherResults.grantRetake": retake,
  "teacherResults.voidAttempt": voidAttempt,
  "student.myAssignments": myAssignments,
  "student.myAssignment": myAssignment,
};
