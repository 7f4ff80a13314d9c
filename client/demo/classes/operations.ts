import type { Classroom } from "../../core/service/catalogue/records";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { memberOf, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import { asAdmin, isAdmin } from "../people/access";
import { check, commit, slips, stage } from "./roster";
import { teaches } from "./state";

const NAME_MAX = 40;
const MEDIUMS: readonly Classroom["medium"][] = ["en", "mr", "semi"];

function create({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["academicYearId", "name"]);
  const name = typeof body.name === "string" ? body.name.trim() : "";
  const year = world.data.academicYears.find((y) => y.id === body.academicYearId);
  const bad: string[] = [];
  if (!year) bad.push("academicYearId");
  if (name === "" || name.length > NAME_MAX) bad.push("name");
  if (body.standard !== 11 && body.standard !== 12) bad.push("standard");
  if (!MEDIUMS.includes(body.medium as Classroom["medium"])) bad.push("medium");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  if (year!.status === "closed") return refusal(409, "ACADEMIC_YEAR_CLOSED");
  const clash = world.data.classrooms.some(
    (c) => c.academicYearId === year!.id && c.name.toLowerCase() === name.toLowerCase(),
  );
  if (clash) return refusal(409, "CLASSROOM_EXISTS");
  const classroom: Classroom = {
    id: world.newId("cls"),
    academicYearId: year!.id,
    name,
    standard: body.standard as Classroom["standard"],
    medium: body.medium as Classroom["medium"],
    teacherMembershipIds: [],
  };
  world.data.classrooms.push(classroom);
  return json(201, structuredClone(classroom));
}

// Administrators see every student; a teacher sees the students of a class she teaches.
export function students(ctx: RouteContext): DemoReply {
  const { world, query } = ctx;
  const caller: DemoMembership = memberOf(ctx);
  const classroomId = query.get("classroomId");
  if (!isAdmin(caller)) {
    if (caller.role !== "teacher" || classroomId === null || !teaches(world, caller, classroomId))
      return refusal(403, "PERMISSION_DENIED");
  }
  const students = world.data.memberships
    .filter(
      (m) =>
        m.schoolId === caller.schoolId &&
        m.role === "student" &&
        (classroomId === null || m.classroomIds.includes(classroomId)),
    )
    .map((m) => {
      const account = world.accountOf(m);
      return {
        membershipId: m.membershipId,
        appUserId: m.appUserId,
        displayName: account.displayName,
        username: account.username,
        status: m.status,
        rollNumber: m.rollNumber,
        classroomIds: [...m.classroomIds],
      };
    });
  return json(200, { students });
}

export function classrooms(ctx: RouteContext): DemoReply {
  return memberOf(ctx).role === "student"
    ? refusal(403, "PERMISSION_DENIED")
    : json(200, { classrooms: structuredClone(ctx.world.data.classrooms) });
}

export const createClassroom = asAdmin(["school.admin"], create);
// The roster pipeline belongs to whoever manages students.
export const stageRoster = asAdmin(["students.manage"], stage);
export const checkRoster = asAdmin(["students.manage"], check);
export const commitRoster = asAdmin(["students.manage"], commit);
export const credentialSlips = asAdmin(["students.manage"], slips);
