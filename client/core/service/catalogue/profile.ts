import { op } from "../operation";
import type { Id, IsoTime, UploadGrant, UploadRequest } from "./records";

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

// The school profile and its logo.
export const profile = {
  get: op<(schoolId: Id) => SchoolProfile>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/profile",
    args: ["schoolId"],
    value: "body",
  }),
  update: op<(schoolId: Id, request: ProfileUpdate) => SchoolProfile>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/profile",
    args: ["schoolId", "request"],
    body: "request",
    value: "body",
  }),
  grantLogoUpload: op<(schoolId: Id, request: UploadRequest) => UploadGrant>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/profile/logo-uploads",
    args: ["schoolId", "request"],
    body: { from: "request", members: ["contentType", "contentLength"] },
    value: "body",
  }),
  setLogo: op<(schoolId: Id, uploadKey: string, expectedRevision: number) => SchoolProfile>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/profile/logo",
    args: ["schoolId", "uploadKey", "expectedRevision"],
    body: ["uploadKey", "expectedRevision"],
    value: "body",
  }),
  removeLogo: op<(schoolId: Id, expectedRevision: number) => SchoolProfile>({
    method: "DELETE",
    path: "/api/v1/schools/{schoolId}/profile/logo",
    args: ["schoolId", "expectedRevision"],
    query: ["expectedRevision"],
    value: "body",
  }),
};
