import { isRecord, json, refusal, type DemoReply } from "../http";
import type { DemoMembership } from "../world/types";
import { memberOf, type Route, type RouteContext } from "./route";

type Rule = (m: DemoMembership) => boolean;

const admin: Rule = (m) => m.role === "school_admin";
const schoolAdmin: Rule = (m) =>
  m.role === "school_admin" && m.capabilities.includes("school.admin");

// A route that only some members may call; the rest get the service's refusal.
function allowed(rule: Rule, run: (ctx: RouteContext, member: DemoMembership) => DemoReply) {
  return (ctx: RouteContext): DemoReply => {
    const member = memberOf(ctx);
    return rule(member) ? run(ctx, member) : refusal(403, "PERMISSION_DENIED");
  };
}

function revisionOf(body: Record<string, unknown>): number | null {
  const r = body.expectedRevision;
  return Number.isInteger(r) && (r as number) >= 0 ? (r as number) : null;
}

const settingRules: Record<string, (v: unknown) => boolean> = {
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

function updateSettings({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
  const expected = revisionOf(body);
  const bad = Object.entries(body)
    .filter(([k, v]) => k !== "expectedRevision" && !(settingRules[k]?.(v) ?? false))
    .map(([k]) => k);
  if (expected === null) bad.unshift("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const settings = world.data.settings;
  if (expected !== settings.revision) return refusal(409, "REVISION_CONFLICT");
  Object.assign(
    settings,
    Object.fromEntries(Object.entries(body).filter(([k]) => k !== "expectedRevision")),
  );
  settings.revision += 1;
  return json(200, structuredClone(settings));
}

const nullableText = (max: number) => (v: unknown) =>
  v === null || (typeof v === "string" && v.trim().length <= max);

function updateProfile({ world, body }: RouteContext): DemoReply {
  if (!isRecord(body)) return refusal(400, "VALIDATION_FAILED", ["expectedRevision"]);
  const rules: Record<string, (v: unknown) => boolean> = {
    displayName: (v) => typeof v === "string" && v.trim() !== "" && v.trim().length <= 120,
    shortName: nullableText(40),
    addressLine: nullableText(200),
    district: nullableText(80),
    boardAffiliation: nullableText(120),
    udiseCode: (v) => v === null || (typeof v === "string" && /^\d{11}$/.test(v.trim())),
    contactEmail: (v) =>
      v === null || (typeof v === "string" && /^[^\s@]+@[^\s@]+$/.test(v.trim())),
    contactPhone: nullableText(30),
    currentAcademicYearId: (v) => v === null || world.data.academicYears.some((y) => y.id === v),
  };
  const expected = revisionOf(body);
  const bad = Object.keys(rules).filter((k) => !rules[k]!(body[k]));
  if (expected === null) bad.unshift("expectedRevision");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const profile = world.data.profile;
  if (expected !== profile.revision) return refusal(409, "REVISION_CONFLICT");
  for (const k of Object.keys(rules)) {
    const v = body[k];
    (profile as unknown as Record<string, unknown>)[k] = typeof v === "string" ? v.trim() : v;
  }
  profile.revision += 1;
  profile.updatedAt = world.iso();
  return json(200, structuredClone(profile));
}

export const schoolRoutes: Route[] = [
  {
    // Every member reads the settings: the school's default language comes from here.
    method: "GET",
    path: "/api/v1/schools/{schoolId}/settings",
    run: ({ world }) => json(200, structuredClone(world.data.settings)),
  },
  {
    method: "PATCH",
    path: "/api/v1/schools/{schoolId}/settings",
    run: allowed(schoolAdmin, updateSettings),
  },
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/profile",
    run: ({ world }) => json(200, structuredClone(world.data.profile)),
  },
  {
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/profile",
    run: allowed(schoolAdmin, updateProfile),
  },
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/academic-years",
    run: allowed(admin, ({ world }) =>
      json(200, { academicYears: structuredClone(world.data.academicYears) }),
    ),
  },
];
