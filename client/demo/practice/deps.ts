import type { ClassLevel, Id } from "../../core/service/catalogue/records";
import type { DemoAttemptService } from "../attempts/service";
import { refusal, type DemoReply } from "../http";
import type { PracticeBank } from "./bank";

// Who asks, and what the practice area needs of the world around it.

export interface PracticeMember {
  membershipId: Id;
  role: string;
}

export interface PracticeDeps {
  attempts: DemoAttemptService;
  bank: PracticeBank;
  schoolId: Id;
  classLevelOf(membershipId: Id): ClassLevel | null;
  examTourCompletedAt(membershipId: Id): string | null;
  // Which demo story the school tells; shared with the switch that may change it any time.
  scenario?: { value: PracticeScenario };
  // Questions of class tests given to the student that keep their solutions back until the
  // student's result is released; practice never draws them before that.
  heldFrom?(membershipId: Id): ReadonlySet<Id>;
}

export type PracticeScenario = "normal" | "nothing_to_practise";

/** The class level of a student who sits in a class; a refusal for anyone else. */
export function studentLevel(
  deps: PracticeDeps,
  member: PracticeMember,
): { level: ClassLevel } | DemoReply {
  if (member.role !== "student") return refusal(403, "PERMISSION_DENIED");
  const level = deps.classLevelOf(member.membershipId);
  if (level === null) return refusal(409, "STUDENT_CLASS_REQUIRED");
  return { level };
}
