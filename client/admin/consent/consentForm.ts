import { INDIA_OFFSET_MS } from "../../core/i18n/locale";
import type {
  ConsentAttestation,
  ConsentLedger,
  ConsentMethod,
  ConsentWithdrawal,
} from "../../core/service/catalogue/workspace";

export type LedgerStudent = ConsentLedger["students"][number];
export type Relationship = "mother" | "father" | "guardian" | "other";

export const METHODS: readonly ConsentMethod[] = [
  "signed_form",
  "in_person",
  "phone_call",
  "school_portal",
];
export const RELATIONSHIPS: readonly Relationship[] = ["mother", "father", "guardian", "other"];

// What most paper consents say: a mother signing the school's form.
export const DEFAULT_RELATIONSHIP: Relationship = "mother";
export const DEFAULT_METHOD: ConsentMethod = "signed_form";

/** Today's date in India (the school's day), as `YYYY-MM-DD`. */
export function indiaToday(now: number): string {
  return new Date(now + INDIA_OFFSET_MS).toISOString().slice(0, 10);
}

/** An optional plus and 10 to 13 digits, nothing else. */
export function mobileValid(mobile: string): boolean {
  return /^\+?\d{10,13}$/.test(mobile.trim());
}

export interface ConsentDraft {
  guardianName: string;
  mobile: string;
  relationship: Relationship;
  method: ConsentMethod;
  attestedOn: string;
  evidenceRef: string;
}

// Consent is attested for a day that has come: today in India or earlier.
function dayGiven(date: string, today: string): boolean {
  return date !== "" && date <= today;
}

export function consentDraftValid(draft: ConsentDraft, today: string): boolean {
  return (
    draft.guardianName.trim() !== "" &&
    mobileValid(draft.mobile) &&
    dayGiven(draft.attestedOn, today)
  );
}

/** What the service is sent for a draft: typed words trimmed, a blank evidence reference as none. */
export function attestationRequest(draft: ConsentDraft, noticeId: string): ConsentAttestation {
  const evidence = draft.evidenceRef.trim();
  return {
    noticeVersionId: noticeId,
    guardian: {
      name: draft.guardianName.trim(),
      relationship: draft.relationship,
      mobile: draft.mobile.trim(),
    },
    method: draft.method,
    attestedOn: draft.attestedOn,
    evidenceRef: evidence === "" ? null : evidence,
  };
}

export interface WithdrawalDraft {
  method: ConsentMethod;
  attestedOn: string;
  reason: string;
}

export function withdrawalDraftValid(draft: WithdrawalDraft, today: string): boolean {
  return draft.reason.trim() !== "" && dayGiven(draft.attestedOn, today);
}

export function withdrawalRequest(draft: WithdrawalDraft): ConsentWithdrawal {
  return { method: draft.method, attestedOn: draft.attestedOn, reason: draft.reason.trim() };
}

/** Which records can be added for a student now. */
export function consentActions(student: LedgerStudent, noticeInForce: boolean) {
  return {
    record: noticeInForce && student.state === "pending",
    withdraw:
      student.state === "recorded" &&
      student.detail?.latestKind === "grant" &&
      Boolean(student.detail.latestConsentId),
  };
}
