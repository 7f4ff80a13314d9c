import { REASON_MAX } from "../../core/service/catalogue/limits";
import type { DataRequest } from "../../core/service/catalogue/workspace";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { hasControl } from "../../core/controlCharacters";
import { codePointLength } from "../../core/codePoints";
import type { RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { classesOf } from "../classes/state";
import { anonymise } from "../people/state";
import { schoolOf } from "./state";

const RETAINED = ["assessment_records", "consent_evidence", "audit_log"];

export function dataRequests(world: DemoWorld, schoolId: string): DataRequest[] {
  return schoolOf(world)
    .requests.filter((r) => world.membership(r.membershipId)?.schoolId === schoolId)
    .map((r) => structuredClone(r));
}

/**
 * What completing a request does to the student's records. A deletion anonymizes the name and
 * closes the account for good; what the school must keep (assessment records, consent evidence,
 * the audit log) stays.
 */
function carryOut(world: DemoWorld, request: DataRequest): void {
  const membership = world.membership(request.membershipId);
  if (!membership) return;
  const account = world.accountOf(membership);
  if (request.kind === "correction" && request.correctionName)
    account.displayName = request.correctionName;
  if (request.kind === "deletion") {
    anonymise(world, membership);
    forgetImportedRows(world, membership.membershipId, account.displayName, account.username);
    membership.status = "deactivated";
    membership.deactivatedBy = "privacy_deletion";
    membership.revision += 1;
    request.retained = [...RETAINED];
  }
}

// The roster rows that created the account still hold the name, user name and date of birth.
function forgetImportedRows(
  world: DemoWorld,
  membershipId: string,
  anonymous: string,
  username: string,
): void {
  for (const { batch, sent } of classesOf(world).imports.values()) {
    batch.rows.forEach((row, index) => {
      if (row.membershipId !== membershipId) return;
      row.displayName = anonymous;
      if (row.username !== null) row.username = username;
      const original = sent[index];
      if (original) sent[index] = { ...original, displayName: anonymous, dateOfBirth: null };
    });
  }
}

export function decideDataRequest(
  { world, params, body }: RouteContext,
  caller: DemoMembership,
): DemoReply {
  const decision = isRecord(body) ? body.decision : undefined;
  const reason = isRecord(body) && typeof body.reason === "string" ? body.reason.trim() : "";
  const bad: string[] = [];
  if (decision !== "complete" && decision !== "refuse") bad.push("decision");
  if (reason === "" || codePointLength(reason) > REASON_MAX || hasControl(reason))
    bad.push("reason");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const request = schoolOf(world).requests.find(
    (r) =>
      r.id === params.requestId && world.membership(r.membershipId)?.schoolId === caller.schoolId,
  );
  if (!request) return refusal(404, "NOT_FOUND");
  if (request.state !== "open") return refusal(409, "CONFLICT");
  request.state = decision === "complete" ? "completed" : "refused";
  request.decisionReason = reason;
  request.decidedByMembershipId = caller.membershipId;
  request.decidedAt = world.iso();
  if (request.state === "completed") carryOut(world, request);
  return json(200, structuredClone(request));
}
