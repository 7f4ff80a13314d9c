import { codePointLength } from "../../core/codePoints";
import { MAX_EVIDENCE } from "../../core/service/catalogue/student";
import { isRecord, json, refusal } from "../http";
import { studentOnly } from "../routes/route";
import { classesLeftBy } from "../years/state";
import { emptyRow, practicalsArea, rowOf, studentPractical } from "./state";

export const myPracticals = studentOnly((ctx, _id, member) => {
  const area = practicalsArea(ctx.world);
  // A class left at a rollover keeps its practicals, read only, for the students who sat there.
  const left = classesLeftBy(ctx.world, member.membershipId);
  const mine = area.assignments
    .filter((a) => member.classroomIds.includes(a.classroomId) || left.includes(a.classroomId))
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
    .map((a) => studentPractical(a, rowOf(area, a.id, member.membershipId)));
  return json(200, { practicals: mine });
});

export const submit = studentOnly((ctx, _id, member) => {
  const area = practicalsArea(ctx.world);
  const assignment = area.assignments.find((a) => a.id === ctx.params.assignmentId);
  if (!assignment || !member.classroomIds.includes(assignment.classroomId)) {
    return refusal(404, "NOT_FOUND");
  }
  const evidence =
    isRecord(ctx.body) && typeof ctx.body.evidence === "string" ? ctx.body.evidence.trim() : "";
  if (evidence === "" || codePointLength(evidence) > MAX_EVIDENCE) {
    return refusal(400, "VALIDATION_FAILED", ["evidence"]);
  }
  let row = rowOf(area, assignment.id, member.membershipId);
  if (row?.submittedAt) return refusal(409, "PRACTICAL_ALREADY_SUBMITTED");
  if (!row) {
    row = emptyRow(assignment, member.membershipId);
    area.rows.push(row);
  }
  const now = ctx.world.now();
  row.evidence = evidence;
  row.submittedAt = ctx.world.iso(now);
  row.late = assignment.closesAt !== null && now > Date.parse(assignment.closesAt);
  return json(201, { submittedAt: row.submittedAt, late: row.late });
});
