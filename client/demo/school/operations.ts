import { isRecord, json, refusal, type DemoReply } from "../http";
import { asAdmin } from "../people/access";
import { memberOf, type RouteContext } from "../routes/route";
import * as consent from "./consent";
import * as requests from "./dataRequests";
import * as profile from "./profile";
import { expectedRevisionOf, missingRevision, revisionConflict } from "../revision";

/** Any active member of the school may read it. */
function anyMember(run: (ctx: RouteContext) => DemoReply) {
  return (ctx: RouteContext): DemoReply =>
    memberOf(ctx).status === "active" ? run(ctx) : refusal(403, "PERMISSION_DENIED");
}

// What each setting may be set to; a name not listed is refused.
const rules: Record<string, (v: unknown) => boolean> = {
  defaultLocale: (v) => v === "en" || v === "mr",
  timezone: (v) => v === "Asia/Kolkata",
  reviewPolicy: (v) =>
    ["single_reviewer", "second_reviewer_required", "self_allowed", "independent"].includes(
      v as string,
    ),
  staffMfaPolicy: (v) => v === "privileged" || v === "all_staff",
  printEnabled: (v) => typeof v === "boolean",
  practiceAnalyticsEnabled: (v) => typeof v === "boolean",
  practiceDetailVisible: (v) => typeof v === "boolean",
  aiEnabled: (v) => typeof v === "boolean",
};

/** Changes the settings named in the body, all or none, on the revision the caller read. */
function changeSettings({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return missingRevision();
  const expected = expectedRevisionOf(body);
  const changes = Object.entries(body).filter(([k]) => k !== "expectedRevision");
  const bad = changes.filter(([k, v]) => !(rules[k]?.(v) ?? false)).map(([k]) => k);
  if (expected === null) bad.unshift("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const settings = world.data.settings;
  if (expected !== settings.revision) return revisionConflict();
  Object.assign(settings, Object.fromEntries(changes));
  settings.revision += 1;
  return json(200, structuredClone(settings));
}

// School records belong to its administrators: the profile, logo and settings need
// "school.admin"; consent and data requests, which are about students, need "students.manage".
// Teachers and students get 403 whatever capabilities they hold.

// Every member reads the settings: the school's default language comes from here.
export const settings = anyMember(({ world }) => json(200, structuredClone(world.data.settings)));
export const updateSettings = asAdmin(["school.admin"], changeSettings);

// The brand of every persona is read from here.
export const readProfile = anyMember(({ world, origin }) =>
  json(200, profile.profileView(world, origin)),
);
export const updateProfile = asAdmin(["school.admin"], profile.updateProfile);
export const grantLogoUpload = asAdmin(["school.admin"], profile.grantLogoUpload);
export const setLogo = asAdmin(["school.admin"], profile.setLogo);
export const removeLogo = asAdmin(["school.admin"], profile.removeLogo);

export const consents = asAdmin([], ({ world }, caller) =>
  json(200, consent.consentLedger(world, caller.schoolId)),
);
export const attestConsent = asAdmin(["students.manage"], consent.attestConsent);
export const withdrawConsent = asAdmin(["students.manage"], consent.withdrawConsent);

export const dataRequests = asAdmin([], ({ world }, caller) =>
  json(200, { items: requests.dataRequests(world, caller.schoolId) }),
);
export const decideDataRequest = asAdmin(["students.manage"], requests.decideDataRequest);
