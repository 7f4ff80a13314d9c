import { uploadGrantShape } from "./records";
import { computedFromBody, read } from "../mapping";
import { op } from "../operation";
import { isRecord, numberOr, objectOf, text, textOrNull, type JsonRecord } from "../readers";
import type { Id, IsoTime, UploadGrant, UploadRequest } from "./records";

/** What a school logo may be. */
export const LOGO_TYPES: readonly string[] = ["image/png", "image/jpeg", "image/webp"];
export const LOGO_MAX_BYTES = 1048576;

/** The profile's text fields, in the order they are shown and reported. */
export const PROFILE_FIELDS = [
  "displayName",
  "shortName",
  "addressLine",
  "district",
  "boardAffiliation",
  "udiseCode",
  "contactEmail",
  "contactPhone",
] as const;

export type ProfileField = (typeof PROFILE_FIELDS)[number];

// The service's limits on each field, in code points after trimming, and the shapes some must have.
export const PROFILE_RULES: Record<ProfileField, { min: number; max: number; pattern?: RegExp }> = {
  displayName: { min: 2, max: 120 },
  shortName: { min: 1, max: 24 },
  addressLine: { min: 1, max: 300 },
  district: { min: 1, max: 80 },
  boardAffiliation: { min: 1, max: 120 },
  udiseCode: { min: 4, max: 20, pattern: /^[A-Za-z0-9-]+$/ },
  contactEmail: { min: 3, max: 254, pattern: /^[^\s@]+@[^\s@]+\.[^\s@]+$/ },
  contactPhone: { min: 6, max: 20, pattern: /^\+?\d[\d -]{4,18}\d$/ },
};

export interface SchoolProfile {
  schoolId: Id;
  displayName: string;
  shortName: string | null;
  addressLine: string | null;
  district: string | null;
  boardAffiliation: string | null;
  udiseCode: string | null;
  contactEmail: string | null;
  contactPhone: string | null;
  currentAcademicYearId: Id | null;
  academicYear: unknown;
  logo: {
    url: string;
    expiresAt: IsoTime;
    contentType: string;
    width: number;
    height: number;
  } | null;
  logoHidden: boolean;
  logoHiddenReason: string | null;
  revision: number;
  updatedAt: IsoTime;
}

export interface ProfileUpdate {
  displayName: string;
  shortName: string | null;
  addressLine: string | null;
  district: string | null;
  boardAffiliation: string | null;
  udiseCode: string | null;
  contactEmail: string | null;
  contactPhone: string | null;
  currentAcademicYearId: Id | null;
  expectedRevision: number;
}

function readLogo(value: unknown): SchoolProfile["logo"] {
  if (!isRecord(value) || typeof value.url !== "string" || value.url === "") return null;
  return {
    url: value.url,
    expiresAt: text(value.expiresAt),
    contentType: text(value.contentType),
    width: numberOr(value.width, 0),
    height: numberOr(value.height, 0),
  };
}

/** The profile as the brand and the profile screen use it; a school without a name has none. */
export function readProfile(body: JsonRecord): SchoolProfile {
  const profile = objectOf(body);
  return {
    ...profile,
    schoolId: text(profile.schoolId),
    displayName: text(profile.displayName),
    shortName: textOrNull(profile.shortName),
    addressLine: textOrNull(profile.addressLine),
    district: textOrNull(profile.district),
    boardAffiliation: textOrNull(profile.boardAffiliation),
    udiseCode: textOrNull(profile.udiseCode),
    contactEmail: textOrNull(profile.contactEmail),
    contactPhone: textOrNull(profile.contactPhone),
    currentAcademicYearId: textOrNull(profile.currentAcademicYearId),
    academicYear: profile.academicYear ?? null,
    logo: readLogo(profile.logo),
    logoHidden: profile.logoHidden === true,
    logoHiddenReason: textOrNull(profile.logoHiddenReason),
    revision: numberOr(profile.revision, 0),
    updatedAt: text(profile.updatedAt),
  };
}

// The school profile and its logo.
export const profile = {
  get: op<(schoolId: Id) => SchoolProfile>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/profile",
    args: ["schoolId"],
    value: computedFromBody(readProfile),
  }),
  update: op<(schoolId: Id, request: ProfileUpdate) => SchoolProfile>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/profile",
    args: ["schoolId", "request"],
    body: "request",
    value: computedFromBody(readProfile),
  }),
  grantLogoUpload: op<(schoolId: Id, request: UploadRequest) => UploadGrant>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/profile/logo-uploads",
    args: ["schoolId", "request"],
    body: { from: "request", members: ["contentType", "contentLength"] },
    value: read(uploadGrantShape),
  }),
  setLogo: op<(schoolId: Id, uploadKey: string, expectedRevision: number) => SchoolProfile>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/profile/logo",
    args: ["schoolId", "uploadKey", "expectedRevision"],
    body: ["uploadKey", "expectedRevision"],
    value: computedFromBody(readProfile),
  }),
  removeLogo: op<(schoolId: Id, expectedRevision: number) => SchoolProfile>({
    method: "DELETE",
    path: "/api/v1/schools/{schoolId}/profile/logo",
    args: ["schoolId", "expectedRevision"],
    query: ["expectedRevision"],
    value: computedFromBody(readProfile),
  }),
};
