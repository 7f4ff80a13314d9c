import { REASON_MAX } from "../../core/service/catalogue/limits";
import type {
  ConsentLedger,
  ConsentMethod,
  ConsentRecord,
  ConsentState,
} from "../../core/service/catalogue/workspace";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { hasControl } from "../../core/controlCharacters";
import { codePointLength } from "../../core/codePoints";
import { indiaDate, isIsoDate } from "../dates";
import type { RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import {
  CONSENT_METHODS,
  maskMobile,
  RELATIONSHIPS,
  schoolOf,
  type Relationship,
  type StoredConsent,
} from "./state";

const NAME_MAX = 120;
const EVIDENCE_MAX = 120;
// An Indian mobile: ten digits from 6 to 9 onwards, with or without the country or trunk prefix.
const INDIAN_MOBILE = /^(?:\+91|91|0)?[6-9]\d{9}$/;

function currentNotice(world: DemoWorld) {
  return world.data.notices.at(-1) ?? null;
}

function isAdult(world: DemoWorld, membership: DemoMembership): boolean {
  const state = world.accountOf(membership).consentState;
  return state === "accepted" || state === "acceptance_required";
}

function recordsOf(world: DemoWorld, membershipId: string): StoredConsent[] {
  return schoolOf(world).consents.filter((c) => c.studentMembershipId === membershipId);
}

/** A minor's consent holds while the latest record is a grant for the notice in force. */
function stateOf(world: DemoWorld, membership: DemoMembership): ConsentState {
  const account = world.accountOf(membership);
  if (account.consentState === "accepted") return "accepted";
  if (account.consentState === "acceptance_required") return "acceptance_required";
  const latest = recordsOf(world, membership.membershipId).at(-1);
  const notice = currentNotice(world);
  return latest?.kind === "grant" && notice !== null && latest.noticeVersionId === notice.id
    ? "recorded"
    : "pending";
}

// Students whose records are still in use: a closed account keeps its evidence out of the ledger.
function ledgerStudents(world: DemoWorld, schoolId: string): DemoMembership[] {
  return world.data.memberships.filter(
    (m) => m.schoolId === schoolId && m.role === "student" && m.status !== "deactivated",
  );
}

export function consentLedger(world: DemoWorld, schoolId: string): ConsentLedger {
  const notice = currentNotice(world);
  return {
    currentNotice: notice ? { id: notice.id, version: notice.version } : null,
    students: ledgerStudents(world, schoolId).map((membership) => {
      const latest = recordsOf(world, membership.membershipId).at(-1);
      return {
        membershipId: membership.membershipId,
        displayName: world.accountOf(membership).displayName,
        state: stateOf(world, membership),
        detail: latest
          ? {
              guardianName: latest.guardianName ?? "",
              guardianMobileMasked: latest.guardianMobileMasked ?? "",
              latestConsentId: latest.id,
              latestKind: latest.kind,
              latestNoticeVersion: latest.noticeVersion,
              attestedOn: latest.attestedOn,
            }
          : null,
      };
    }),
  };
}

/** How many students wait for consent: minors without it, adults who have not accepted. */
export function consentPending(world: DemoWorld, schoolId: string): number {
  return ledgerStudents(world, schoolId).filter((m) => {
    const state = stateOf(world, m);
    return state === "pending" || state === "acceptance_required";
  }).length;
}

function publicRecord(record: StoredConsent): ConsentRecord {
  return {
    id: record.id,
    studentMembershipId: record.studentMembershipId,
    kind: record.kind,
    noticeVersionId: record.noticeVersionId,
    noticeVersion: record.noticeVersion,
    method: record.method,
    attestedOn: record.attestedOn,
    withdrawsConsentId: record.withdrawsConsentId,
    recordedAt: record.recordedAt,
  };
}

function student(world: DemoWorld, caller: DemoMembership, membershipId: string | undefined) {
  return world.data.memberships.find(
    (m) =>
      m.membershipId === membershipId &&
      m.schoolId === caller.schoolId &&
      m.role === "student" &&
      m.status !== "deactivated",
  );
}

function text(value: unknown, max: number): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" || codePointLength(trimmed) > max || hasControl(trimmed) ? null : trimmed;
}

// A date the consent was given: a real day, and not one still to come in India.
function givenOn(world: DemoWorld, value: unknown): string | null {
  return isIsoDate(value) && value <= indiaDate(world.now()) ? value : null;
}

export function attestConsent({ world, params, body }: RouteContext, caller: DemoMembership) {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["guardian"]);
  const guardian = isRecord(body.guardian) ? body.guardian : {};
  const name = text(guardian.name, NAME_MAX);
  const attestedOn = givenOn(world, body.attestedOn);
  const evidence =
    body.evidenceRef === null || body.evidenceRef === undefined
      ? null
      : text(body.evidenceRef, EVIDENCE_MAX);
  const bad: string[] = [];
  if (typeof body.noticeVersionId !== "string") bad.push("noticeVersionId");
  if (name === null) bad.push("guardian.name");
  if (!RELATIONSHIPS.includes(guardian.relationship as Relationship))
    bad.push("guardian.relationship");
  if (!CONSENT_METHODS.includes(body.method as ConsentMethod)) bad.push("method");
  if (attestedOn === null) bad.push("attestedOn");
  if (body.evidenceRef !== null && body.evidenceRef !== undefined && evidence === null)
    bad.push("evidenceRef");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const mobile = typeof guardian.mobile === "string" ? guardian.mobile.trim() : "";
  if (!INDIAN_MOBILE.test(mobile.replace(/[\s-]/g, "")))
    return refusal(400, "GUARDIAN_MOBILE_INVALID", ["guardian.mobile"]);

  const subject = student(world, caller, params.membershipId);
  if (!subject) return refusal(404, "NOT_FOUND");
  if (isAdult(world, subject)) return refusal(409, "CONSENT_NOT_APPLICABLE");
  const notice = currentNotice(world);
  if (notice === null || body.noticeVersionId !== notice.id)
    return refusal(409, "NOTICE_VERSION_NOT_CURRENT");
  if (stateOf(world, subject) === "recorded") return refusal(409, "CONFLICT");

  const record: StoredConsent = {
    id: world.newId("cns"),
    studentMembershipId: subject.membershipId,
    kind: "grant",
    noticeVersionId: notice.id,
    noticeVersion: notice.version,
    method: body.method as ConsentMethod,
    attestedOn: attestedOn!,
    withdrawsConsentId: null,
    recordedAt: world.iso(),
    guardianName: name,
    guardianMobileMasked: maskMobile(mobile),
    relationship: guardian.relationship as Relationship,
    evidenceRef: evidence,
    reason: null,
    recordedByMembershipId: caller.membershipId,
  };
  schoolOf(world).consents.push(record);
  const account = world.accountOf(subject);
  account.consentState = "recorded";
  if (account.gate === "CONSENT_REQUIRED") account.gate = null;
  return json(201, publicRecord(record));
}

export function withdrawConsent(
  { world, params, body }: RouteContext,
  caller: DemoMembership,
): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["reason"]);
  const reason = text(body.reason, REASON_MAX);
  const attestedOn = givenOn(world, body.attestedOn);
  const bad: string[] = [];
  if (!CONSENT_METHODS.includes(body.method as ConsentMethod)) bad.push("method");
  if (attestedOn === null) bad.push("attestedOn");
  if (reason === null) bad.push("reason");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);

  const subject = student(world, caller, params.membershipId);
  if (!subject) return refusal(404, "NOT_FOUND");
  const records = recordsOf(world, subject.membershipId);
  const target = records.find((r) => r.id === params.consentId);
  if (!target) return refusal(404, "NOT_FOUND");
  if (target !== records.at(-1) || target.kind !== "grant")
    return refusal(409, "CONSENT_NOT_ACTIVE");

  const record: StoredConsent = {
    ...target,
    id: world.newId("cns"),
    kind: "withdrawal",
    method: body.method as ConsentMethod,
    attestedOn: attestedOn!,
    withdrawsConsentId: target.id,
    recordedAt: world.iso(),
    evidenceRef: null,
    reason,
    recordedByMembershipId: caller.membershipId,
  };
  schoolOf(world).consents.push(record);
  const account = world.accountOf(subject);
  account.consentState = "pending";
  account.gate ??= "CONSENT_REQUIRED";
  return json(201, publicRecord(record));
}
