import type { DemoOperations } from "../routes/route";
import {
  checkRoster,
  classrooms,
  commitRoster,
  createClassroom,
  credentialSlips,
  stageRoster,
  students,
} from "./operations";

// The school's sections, their students and the roster imports that fill them.
export const classOperations: DemoOperations = {
  "teacher.classrooms": classrooms,
  "schoolAdmin.classrooms": classrooms,
  "schoolAdmin.createClassroom": createClassroom,
  "teacherRoster.students": students,
  "schoolAdmin.students": students,
  "workspace.stageRoster": stageRoster,
  "workspace.checkRoster": checkRoster,
  "workspace.commitRoster": commitRoster,
  "workspace.slips": credentialSlips,
};
