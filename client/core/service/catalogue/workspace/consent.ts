// Guardian consent: the ledger, attesting a consent and withdrawing it.

import { str, oneOf, nullable, list, record, textOrNumber, required } from "../../shape";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { Id, IsoDate, IsoTime } from "../records";

export type ConsentState = "pending" | "recorded" | "accepted" | "acceptance_required";
export type ConsentMethod = "signed_form" | "in_person" | "phone_call" | "school_portal";

export interface ConsentLedger {
  currentNotice: { id: Id; version: string | number } | null;
  students: {
    membershipId: Id;
    displayName: string;
    state: ConsentState;
    detail: {
      guardianName: string;
      guardianMobileMasked: string;
      latestConsentId: Id;
      latestKind: "grant" | "withdrawal";
      latestNoticeVersion: string | number;
      attestedOn: IsoDate;
    } | null;
  }[];
}

export interface ConsentAttestation {
  noticeVersionId: Id;
  guardian: {
    name: string;
    relationship: "mother" | "father" | "guardian" | "other";
    mobile: string;
  };
  method: ConsentMethod;
  attestedOn: IsoDate;
  evidenceRef: string | null;
}

export interface ConsentWithdrawal {
  method: ConsentMethod;
  attestedOn: IsoDate;
  reason: string;
}

export interface ConsentRecord {
  id: Id;
  studentMembershipId: Id;
  kind: "grant" | "withdrawal";
  noticeVersionId: Id;
  noticeVersion: string | number;
  method: ConsentMethod;
  attestedOn: IsoDate;
  withdrawsConsentId: Id | null;
  recordedAt: IsoTime;
}

// How each answer is read.
export const consentLedgerShape = record<ConsentLedger>({
  currentNotice: nullable(
    record<NonNullable<ConsentLedger["currentNotice"]>>({
      id: required(str),
      version: textOrNumber,
    }),
  ),
  students: list(
    record<ConsentLedger["students"][number]>({
      membershipId: required(str),
      displayName: str,
      state: oneOf("pending", "recorded", "accepted", "acceptance_required"),
      detail: nullable(
        record<NonNullable<ConsentLedger["students"][number]["detail"]>>({
          guardianName: str,
          guardianMobileMasked: str,
          latestConsentId: str,
          latestKind: oneOf("grant", "withdrawal"),
          latestNoticeVersion: textOrNumber,
          attestedOn: str,
        }),
      ),
    }),
  ),
});

export const consentRecordShape = record<ConsentRecord>({
  id: required(str),
  studentMembershipId: str,
  kind: oneOf("grant", "withdrawal"),
  noticeVersionId: str,
  noticeVersion: textOrNumber,
  method: oneOf("signed_form", "in_person", "phone_call", "school_portal"),
  attestedOn: str,
  withdrawsConsentId: nullable(str),
  recordedAt: str,
});

export const workspaceConsent = {
  consents: op<(schoolId: Id) => ConsentLedger>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/consents",
    args: ["schoolId"],
    value: read(consentLedgerShape),
  }),
  attestConsent: op<(schoolId: Id, membershipId: Id, request: ConsentAttestation) => ConsentRecord>(
    {
      method: "POST",
      path: "/api/v1/schools/{schoolId}/students/{membershipId}/consents",
      args: ["schoolId", "membershipId", "request"],
      body: "request",
      value: read(consentRecordShape),
    },
  ),
  withdrawConsent: op<
    (schoolId: Id, membershipId: Id, consentId: Id, request: ConsentWithdrawal) => ConsentRecord
  >({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/students/{membershipId}/consents/{consentId}/withdraw",
    args: ["schoolId", "membershipId", "consentId", "request"],
    body: "request",
    value: read(consentRecordShape),
  }),
};
