import { json } from "../http";
import type { Route } from "../routes/route";
import { adminWith, anyMember } from "./access";
import { attestConsent, consentLedger, withdrawConsent } from "./consent";
import { dataRequests, decideDataRequest } from "./dataRequests";
import { grantLogoUpload, profileView, removeLogo, setLogo, updateProfile } from "./profile";
import { updateSettings } from "./settings";

const S = "/api/v1/schools/{schoolId}";

export const schoolRoutes: Route[] = [
  {
    // Every member reads the settings: the school's default language comes from here.
    method: "GET",
    path: `${S}/settings`,
    run: anyMember(({ world }) => json(200, structuredClone(world.data.settings))),
  },
  { method: "PATCH", path: `${S}/settings`, run: adminWith("school.admin", updateSettings) },
  {
    // The brand of every persona is read from here.
    method: "GET",
    path: `${S}/profile`,
    run: anyMember(({ world, origin }) => json(200, profileView(world, origin))),
  },
  { method: "PUT", path: `${S}/profile`, run: adminWith("school.admin", updateProfile) },
  {
    method: "POST",
    path: `${S}/profile/logo-uploads`,
    run: adminWith("school.admin", grantLogoUpload),
  },
  { method: "PUT", path: `${S}/profile/logo`, run: adminWith("school.admin", setLogo) },
  { method: "DELETE", path: `${S}/profile/logo`, run: adminWith("school.admin", removeLogo) },
  {
    method: "GET",
    path: `${S}/consents`,
    run: adminWith(null, ({ world }, caller) => json(200, consentLedger(world, caller.schoolId))),
  },
  {
    method: "POST",
    path: `${S}/students/{membershipId}/consents`,
    run: adminWith("students.manage", attestConsent),
  },
  {
    method: "POST",
    path: `${S}/students/{membershipId}/consents/{consentId}/withdraw`,
    run: adminWith("students.manage", withdrawConsent),
  },
  {
    method: "GET",
    path: `${S}/data-requests`,
    run: adminWith(null, ({ world }, caller) =>
      json(200, { items: dataRequests(world, caller.schoolId) }),
    ),
  },
  {
    method: "POST",
    path: `${S}/data-requests/{requestId}/decision`,
    run: adminWith("students.manage", decideDataRequest),
  },
];
