import type { Assignment } from "../../core/service/catalogue/records";
import type { StudentAssignment } from "../../core/service/catalogue/student";
import type { DemoAssignment } from "../attempts/seed";
import { isRecord, json, refusal, type DemoReply } from "../http";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import { memberOf, type Route, type RouteContext } from "./route";

type Rule = (m: DemoMembership) => boolean;

const staff: Rule = (m) => m.role === "teacher" || m.role === "school_admin";
const admin: Rule = (m) => m.role === "school_admin";
const schoolAdmin: Rule = (m) =>
  m.role === "school_admin" && m.capabilities.includes("school.admin");
const studentOnly: Rule = (m) => m.role === "student";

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

function windowOf(a: DemoAssignment, now: number): StudentAssignment["window"] {
  if (a.cancelled) return "cancelled";
  if (now < Date.parse(a.opensAt)) return "not_open";
  if (now >= Date.parse(a.closesAt)) return "closed";
  return "open";
}

// A class test as its student sees it, read from the attempt service's own records.
function summary(world: DemoWorld, a: DemoAssignment, membershipId: string): StudentAssignment {
  const service = world.attempts;
  const now = service.serverNow();
  const mine = [...service.attempts.values()].filter(
    (s) => s.record.assignmentId === a.id && s.membershipId === membershipId,
  );
  const open = mine.find(
    (s) =>
      s.record.state === "in_progress" &&
      (s.record.expiresAt === null || Date.parse(s.record.expiresAt) > now),
  );
  return {
    id: a.id,
    title: a.title,
    instructions: "",
    opensAt: a.opensAt,
    closesAt: a.closesAt,
    durationMinutes: a.durationMinutes,
    extraMinutes: a.extraMinutes,
    attemptLimit: a.attemptLimit,
    attemptsUsed: mine.length,
    openAttemptId: open?.record.id ?? null,
    items: a.sections.reduce((n, s) => n + s.questionIds.length, 0),
    window: windowOf(a, now),
    boardRehearsal: a.boardRehearsal,
    heldSolutions: false,
    serverTime: new Date(now).toISOString(),
  };
}

function recipientsOf(world: DemoWorld, a: DemoAssignment): string[] {
  return world.attempts.seed.assignments.includes(a) ? [world.attempts.seed.membershipId] : [];
}

function assignmentRecord(world: DemoWorld, a: DemoAssignment): Assignment {
  const recipient = world.membership(world.attempts.seed.membershipId);
  return {
    id: a.id,
    classroomId: recipient?.classroomIds[0] ?? "",
    paperId: `pap_${a.id}`,
    title: a.title,
    instructions: "",
    opensAt: a.opensAt,
    closesAt: a.closesAt,
    durationMinutes: a.durationMinutes,
    attemptLimit: a.attemptLimit,
    heldSolutions: false,
    boardRehearsal: a.boardRehearsal,
    state: a.cancelled ? "cancelled" : "published",
    recipients: recipientsOf(world, a).map((membershipId) => ({
      membershipId,
      extraMinutes: a.extraMinutes,
      approvalRef: null,
      extensionMinutes: 0,
    })),
    revision: 1,
    publishedAt: a.opensAt,
    cancelledAt: null,
  };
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
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments",
    run: allowed(staff, ({ world }) =>
      json(200, {
        assignments: world.attempts.seed.assignments.map((a) => assignmentRecord(world, a)),
      }),
    ),
  },
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/assignments/{assignmentId}",
    run: allowed(staff, ({ world, params }) => {
      const a = world.attempts.seed.assignments.find((x) => x.id === params.assignmentId);
      return a ? json(200, assignmentRecord(world, a)) : refusal(404, "NOT_FOUND");
    }),
  },
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments",
    run: allowed(studentOnly, ({ world }, member) => {
      const mine = world.attempts.seed.assignments.filter((a) =>
        recipientsOf(world, a).includes(member.membershipId),
      );
      return json(200, { assignments: mine.map((a) => summary(world, a, member.membershipId)) });
    }),
  },
  {
    method: "GET",
    path: "/api/v1/schools/{schoolId}/me/assignments/{assignmentId}",
    run: allowed(studentOnly, ({ world, params }, member) => {
      const a = world.attempts.seed.assignments.find((x) => x.id === params.assignmentId);
      if (!a || !recipientsOf(world, a).includes(member.membershipId))
        return refusal(404, "NOT_FOUND");
      return json(200, summary(world, a, member.membershipId));
    }),
  },
];
