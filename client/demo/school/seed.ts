import type { DataRequest } from "../../core/service/catalogue/workspace";
import { indiaDate } from "../dates";
import type { DemoWorld } from "../world/world";
import { schoolOf, type Relationship, type StoredConsent } from "./state";

const DAY = 24 * 3600000;

// Guardians as the admission forms name them; the mobiles are kept only as their last digits.
const GUARDIANS: Record<string, [string, Relationship, string]> = {
  mem_stu_1: ["Sanjay Joshi", "father", "4410"],
  mem_stu_2: ["सुनीता पवार", "mother", "7702"],
  mem_stu_3: ["Milind Gokhale", "father", "1185"],
  mem_stu_4: ["वर्षा देशमुख", "mother", "6093"],
  mem_stu_5: ["Sheetal Kale", "mother", "2871"],
  mem_stu_6: ["रमेश शिंदे", "father", "5316"],
  mem_stu_7: ["Anjali Bhosale", "mother", "9024"],
  mem_stu_8: ["सुरेश जाधव", "guardian", "3357"],
  mem_stu_9: ["Madhura Patwardhan", "mother", "8142"],
  mem_stu_10: ["दत्तात्रय गायकवाड", "father", "6620"],
  mem_stu_12: ["संगीता मोरे", "mother", "1479"],
};

// Minors whose consent the office still has to collect, and one whose guardian withdrew it.
const NEVER_GIVEN = "mem_stu_3";
const WITHDRAWN = "mem_stu_5";
// A student who turned eighteen and accepted the notice herself.
const ADULT_ACCEPTED = "mem_stu_11";

/**
 * The consent ledger of the sample school: every minor with a guardian on file holds a signed
 * grant for the current notice, except one never given and one withdrawn (both gated until the
 * office records a new grant); adults accept the notice themselves.
 */
export function seedConsents(world: DemoWorld): StoredConsent[] {
  const notice = world.data.notices[0];
  const records: StoredConsent[] = [];
  if (!notice) return records;
  const at = (days: number) => world.now() - days * DAY;
  let n = 0;
  for (const membership of world.data.memberships) {
    if (membership.role !== "student") continue;
    const account = world.accountOf(membership);
    if (membership.membershipId === ADULT_ACCEPTED) {
      account.consentState = "accepted";
      continue;
    }
    const guardian = GUARDIANS[membership.membershipId];
    if (membership.membershipId === NEVER_GIVEN || !guardian) {
      if (account.consentState === "recorded" && membership.membershipId === NEVER_GIVEN) {
        account.consentState = "pending";
        account.gate ??= "CONSENT_REQUIRED";
      }
      continue;
    }
    n += 1;
    const given = at(60 - n);
    const grant: StoredConsent = {
      id: `cns_seed_${n}`,
      studentMembershipId: membership.membershipId,
      kind: "grant",
      noticeVersionId: notice.id,
      noticeVersion: notice.version,
      method: n % 3 === 0 ? "in_person" : "signed_form",
      attestedOn: indiaDate(given),
      withdrawsConsentId: null,
      recordedAt: new Date(given).toISOString(),
      guardianName: guardian[0],
      guardianMobileMasked: `******${guardian[2]}`,
      relationship: guardian[1],
      evidenceRef: `ADM-2026-${String(100 + n)}`,
      reason: null,
      recordedByMembershipId: "mem_adm_1",
    };
    records.push(grant);
    if (membership.membershipId === WITHDRAWN) {
      const withdrawn = at(6);
      records.push({
        ...grant,
        id: "cns_seed_withdrawal",
        kind: "withdrawal",
        method: "signed_form",
        attestedOn: indiaDate(withdrawn),
        withdrawsConsentId: grant.id,
        recordedAt: new Date(withdrawn).toISOString(),
        evidenceRef: null,
        reason: "Guardian asked to pause online tests until the family has moved house.",
      });
      account.consentState = "pending";
      account.gate ??= "CONSENT_REQUIRED";
    }
  }
  return records;
}

/** Requests students made through their own screens: open and decided, one of each kind. */
export function seedDataRequests(world: DemoWorld): DataRequest[] {
  const at = (days: number) => world.iso(world.now() - days * DAY);
  const request = (
    id: string,
    membershipId: string,
    kind: DataRequest["kind"],
    details: string | null,
    correctionName: string | null,
    createdDaysAgo: number,
    decision: { state: "completed" | "refused"; reason: string; daysAgo: number } | null,
  ): DataRequest => ({
    id,
    membershipId,
    kind,
    details,
    correctionName,
    requestedByMembershipId: membershipId,
    state: decision?.state ?? "open",
    decisionReason: decision?.reason ?? null,
    retained:
      kind === "deletion" && decision?.state === "completed"
        ? ["assessment_records", "consent_evidence", "audit_log"]
        : null,
    decidedByMembershipId: decision ? "mem_adm_1" : null,
    createdAt: at(createdDaysAgo),
    decidedAt: decision ? at(decision.daysAgo) : null,
  });
  return [
    request("dreq_1", "mem_stu_1", "export", "For my scholarship application.", null, 2, null),
    request(
      "dreq_2",
      "mem_stu_2",
      "correction",
      "My father's name is missing, as on my school leaving certificate.",
      "अनुष्का प्रकाश पवार",
      4,
      null,
    ),
    request(
      "dreq_3",
      "mem_stu_7",
      "deletion",
      "We are moving to Nashik and I am joining another college.",
      null,
      1,
      null,
    ),
    request("dreq_4", "mem_stu_9", "export", null, null, 40, {
      state: "completed",
      reason: "Identity checked with the student in the office.",
      daysAgo: 38,
    }),
    request("dreq_5", "mem_stu_5", "correction", "Please shorten my surname.", "Vedant K", 20, {
      state: "refused",
      reason: "The name must match the Board registration form.",
      daysAgo: 18,
    }),
    request("dreq_6", "mem_stu_14", "deletion", null, null, 90, {
      state: "completed",
      reason: "Verified with the guardian in person; transfer certificate issued.",
      daysAgo: 85,
    }),
  ];
}

/** The sample school's consent ledger and privacy requests, once the school's state exists. */
export function seedSchool(world: DemoWorld): void {
  const school = schoolOf(world);
  school.consents.push(...seedConsents(world));
  school.requests.push(...seedDataRequests(world));
}
