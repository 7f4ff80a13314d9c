import { fail, type Failure, type Result } from "../result";
import type { Account, ApiSlice, NoticeVersion } from "../service";
import type { Locale } from "../i18n/locale";

export type ActivationStep = "password" | "notice" | "preferences" | "done";
export type HandoffReason = "consent" | "mfa" | "inactive" | "other";

export type ActivationPlan =
  | { kind: "ready" }
  | { kind: "steps"; steps: ActivationStep[] }
  | { kind: "handoff"; reason: HandoffReason };

export type ActivationProblem =
  | "offline"
  | "wrongPassword"
  | "wrongCode"
  | "expired"
  | "locked"
  | "policy"
  | "rateLimited"
  | "inactive"
  | "generic";

function hasNoticeToAccept(account: Account): boolean {
  return (
    account.accountKind === "student" &&
    account.currentNoticeId !== null &&
    account.currentNoticeId !== undefined &&
    account.consentState === "acceptance_required"
  );
}

export function activationPlan(account: Account): ActivationPlan {
  const notice = hasNoticeToAccept(account);
  switch (account.gate) {
    case null:
    case undefined:
      return { kind: "ready" };
    case "PASSWORD_CHANGE_REQUIRED":
      return {
        kind: "steps",
        steps: notice
          ? ["password", "notice", "preferences", "done"]
          : ["password", "preferences", "done"],
      };
    case "NOTICE_ACCEPTANCE_REQUIRED":
      return { kind: "steps", steps: ["notice", "preferences", "done"] };
    case "CONSENT_REQUIRED":
      return notice
        ? { kind: "steps", steps: ["notice", "preferences", "done"] }
        : { kind: "handoff", reason: "consent" };
    case "MFA_ENROLLMENT_REQUIRED":
      return { kind: "handoff", reason: "mfa" };
    case "ACCOUNT_INACTIVE":
      return { kind: "handoff", reason: "inactive" };
    default:
      return { kind: "handoff", reason: "other" };
  }
}

/** With steps, the service's gate decides; once ready, the step the screen last reached. */
export function currentStep(
  plan: ActivationPlan,
  advancedTo: ActivationStep | null,
): ActivationStep | null {
  if (plan.kind === "steps") return plan.steps[0] ?? null;
  if (plan.kind === "ready") return advancedTo ?? "preferences";
  return null;
}

export function stepperSteps(plan: ActivationPlan): ActivationStep[] {
  if (plan.kind === "steps") return plan.steps;
  return ["password", "preferences", "done"];
}

const PROBLEM_BY_CODE: Readonly<Record<string, ActivationProblem>> = {
  CURRENT_PASSWORD_INCORRECT: "wrongPassword",
  INVALID_CREDENTIALS: "wrongPassword",
  INVALID_CODE: "wrongCode",
  CODE_INCORRECT: "wrongCode",
  INVITATION_EXPIRED: "expired",
  INVITATION_REVOKED: "expired",
  INVITATION_CONSUMED: "expired",
  CODE_EXPIRED: "expired",
  ACCOUNT_LOCKED: "locked",
  VALIDATION_FAILED: "policy",
  PASSWORD_POLICY: "policy",
  RATE_LIMITED: "rateLimited",
  ACCOUNT_INACTIVE: "inactive",
};

export function problemOf(failure: Pick<Failure, "code" | "status">): ActivationProblem {
  if (failure.code === null) return "offline";
  const known = Object.prototype.hasOwnProperty.call(PROBLEM_BY_CODE, failure.code)
    ? PROBLEM_BY_CODE[failure.code]
    : undefined;
  if (known) return known;
  if (failure.status === 423) return "locked";
  if (failure.status === 429) return "rateLimited";
  return "generic";
}

export type ActivationResult<T> =
  { ok: true; value: T } | { ok: false; problem: ActivationProblem };

function fromResult<T>(result: Result<T>): ActivationResult<T> {
  return result.ok
    ? { ok: true, value: result.value }
    : { ok: false, problem: problemOf(result.error) };
}

export interface ActivationService {
  plan(account: Account): ActivationPlan;
  notice(account: Account): Promise<ActivationResult<NoticeVersion>>;
  acceptNotice(noticeId: string, locale: Locale): Promise<ActivationResult<void>>;
  refresh(): Promise<ActivationResult<{ account: Account; plan: ActivationPlan }>>;
}

/** What activation calls of `api`. */
export type ActivationCalls = { account: "notice" | "acceptNotice"; session: "me" };

export function createActivationService(api: ApiSlice<ActivationCalls>): ActivationService {
  return {
    plan: activationPlan,
    async notice(account) {
      const schoolId = account.memberships?.[0]?.schoolId;
      const noticeId = account.currentNoticeId;
      if (!schoolId || !noticeId) return { ok: false, problem: "generic" };
      return fromResult(await safely(() => api.account.notice(schoolId, noticeId)));
    },
    async acceptNotice(noticeId, locale) {
      return fromResult(await safely(() => api.account.acceptNotice(noticeId, locale)));
    },
    async refresh() {
      const read = fromResult(await safely(() => api.session.me()));
      if (!read.ok) return read;
      return { ok: true, value: { account: read.value, plan: activationPlan(read.value) } };
    },
  };
}

async function safely<T>(call: () => Promise<Result<T>>): Promise<Result<T>> {
  try {
    return await call();
  } catch {
    return fail("INTERNAL_ERROR", null);
  }
}
