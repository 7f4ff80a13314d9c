import type {
  ConsentMethod,
  ConsentRecord,
  DataRequest,
} from "../../core/service/catalogue/workspace";
import type { DemoWorld } from "../world/world";

export type Relationship = "mother" | "father" | "guardian" | "other";

/** A consent record as the school keeps it: the guardian's mobile only ever masked. */
export interface StoredConsent extends ConsentRecord {
  guardianName: string | null;
  guardianMobileMasked: string | null;
  relationship: Relationship | null;
  evidenceRef: string | null;
  reason: string | null;
  recordedByMembershipId: string;
}

export interface StoredLogo {
  key: string;
  contentType: string;
  width: number;
  height: number;
}

export interface SchoolState {
  logo: StoredLogo | null;
  // Upload keys handed out for the logo; only these may become it.
  logoGrants: Set<string>;
  consents: StoredConsent[];
  requests: DataRequest[];
}

export const CONSENT_METHODS: readonly ConsentMethod[] = [
  "signed_form",
  "in_person",
  "phone_call",
  "school_portal",
];
export const RELATIONSHIPS: readonly Relationship[] = ["mother", "father", "guardian", "other"];

export function schoolOf(world: DemoWorld): SchoolState {
  return world.area("school", () => ({
    logo: null,
    logoGrants: new Set(),
    consents: [],
    requests: [],
  }));
}

/** Only the last four digits of a mobile number are ever kept or shown. */
export function maskMobile(mobile: string): string {
  const digits = mobile.replace(/\D/g, "");
  return `******${digits.slice(-4)}`;
}
