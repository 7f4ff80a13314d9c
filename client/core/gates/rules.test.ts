import { describe, expect, it } from "vitest";
import { account, membership } from "../boot/testing/fakeSession";
import { eligibilityOf } from "./account";
import { activationPlan, currentStep, problemOf } from "./activation";
import { checkCompatibility } from "./compatibility";
import { fail, ok } from "../result";
import { compareVersions, isBelowMinimum } from "./version";

describe("versions", () => {
  it.each([
    ["1.2.3", "1.10.0", true],
    ["1.2.3", "1.2.3", false],
    ["1.2", "1.0.0", true],
    ["1.2", null, false],
    ["v1.2.3", "0.0.1", true],
    ["2.0.0", "1.9.9999", false],
    ["1.0.0", "1.0.0-beta", false],
  ] as const)("%s below minimum %s: %s", (own, minimum, below) => {
    expect(isBelowMinimum(own, minimum)).toBe(below);
  });

  it("compares numbers, and a valid version beats an invalid one", () => {
    expect(compareVersions("12.3.4567", "12.3.456")).toBe(1);
    expect(compareVersions(" 1.0.0 ", "1.0.0")).toBe(0);
    expect(compareVersions("1.0", "0.0.1")).toBe(-1);
    expect(compareVersions("x", "y")).toBe(0);
  });
});

describe("compatibility check", () => {
  const app = { platform: "linux", version: "1.0.0" };
  const apiAnswering = (answer: ReturnType<typeof ok> | ReturnType<typeof fail>) =>
    ({ session: { compatibility: async () => answer } }) as never;

  it.each([
    [fail(null, null), { kind: "ok" }],
    [ok({ minimum: null, supported: false }), { kind: "update_required", minimum: "" }],
    [ok({ minimum: "1.0.1", supported: true }), { kind: "update_required", minimum: "1.0.1" }],
    [ok({ minimum: "1.0.0", supported: true }), { kind: "ok" }],
  ])("%j gives %j", async (answer, outcome) => {
    expect(await checkCompatibility(apiAnswering(answer), app)).toEqual(outcome);
  });
});

describe("eligibility", () => {
  it.each([
    [account({ memberships: [membership("a", "school_admin")] }), "eligible"],
    [account({ accountKind: "platform", memberships: [membership("a", "teacher")] }), "web_only"],
    [account({ memberships: [] }), "no_membership"],
    [
      account({ memberships: [{ ...membership("g"), role: "guardian" as never }] }),
      "no_membership",
    ],
  ])("%#: %s", (record, kind) => {
    expect(eligibilityOf(record).kind).toBe(kind);
  });
});

describe("activation plan", () => {
  const student = {
    accountKind: "student" as const,
    currentNoticeId: "n1",
    consentState: "acceptance_required",
  };
  it.each([
    [{ gate: null }, { kind: "ready" }],
    [
      { gate: "PASSWORD_CHANGE_REQUIRED", ...student },
      { kind: "steps", steps: ["password", "notice", "preferences", "done"] },
    ],
    [
      { gate: "PASSWORD_CHANGE_REQUIRED", ...student, accountKind: "staff" as const },
      { kind: "steps", steps: ["password", "preferences", "done"] },
    ],
    [
      { gate: "NOTICE_ACCEPTANCE_REQUIRED" },
      { kind: "steps", steps: ["notice", "preferences", "done"] },
    ],
    [
      { gate: "CONSENT_REQUIRED", ...student },
      { kind: "steps", steps: ["notice", "preferences", "done"] },
    ],
    [
      { gate: "CONSENT_REQUIRED", ...student, consentState: "recorded" },
      { kind: "handoff", reason: "consent" },
    ],
    [{ gate: "MFA_ENROLLMENT_REQUIRED" }, { kind: "handoff", reason: "mfa" }],
    [{ gate: "ACCOUNT_INACTIVE" }, { kind: "handoff", reason: "inactive" }],
    [{ gate: "SOMETHING_NEW" }, { kind: "handoff", reason: "other" }],
  ])("%j gives %j", (fields, plan) => {
    expect(activationPlan(account(fields))).toEqual(plan);
  });

  it("a ready plan stays on the step the screen reached", () => {
    expect(currentStep({ kind: "ready" }, null)).toBe("preferences");
    expect(currentStep({ kind: "ready" }, "done")).toBe("done");
    expect(currentStep({ kind: "steps", steps: ["notice", "done"] }, "done")).toBe("notice");
    expect(currentStep({ kind: "handoff", reason: "mfa" }, null)).toBeNull();
  });
});

describe("activation problems", () => {
  it.each([
    [null, null, "offline"],
    ["INVALID_CREDENTIALS", 400, "wrongPassword"],
    ["CODE_INCORRECT", 400, "wrongCode"],
    ["INVITATION_CONSUMED", 410, "expired"],
    ["PASSWORD_POLICY", 422, "policy"],
    ["ACCOUNT_INACTIVE", 403, "inactive"],
    ["SOMETHING", 423, "locked"],
    ["SOMETHING", 429, "rateLimited"],
    ["SOMETHING", 500, "generic"],
    ["constructor", 500, "generic"],
  ] as const)("%s (%s) is %s", (code, status, problem) => {
    expect(problemOf({ code, status })).toBe(problem);
  });
});
