import { isBelowMinimum, isVersion } from "../../core/gates/version";
import { isRecord, json, noContent, refusal, type DemoReply } from "../http";
import type { DemoWorld } from "../world/world";
import type { DemoOperations } from "./route";

// Answered without a token, as the service does: a client that is too old must learn so before
// anyone signs in.
export function compatibility(world: DemoWorld, query: URLSearchParams): DemoReply {
  const platform = query.get("platform");
  const version = query.get("version");
  const fields: string[] = [];
  if (platform === null || !world.platforms.has(platform)) fields.push("platform");
  if (version === null || version.trim() === "") fields.push("version");
  if (fields.length > 0) return refusal(400, "VALIDATION_FAILED", fields);
  const minimum = world.minimumVersion;
  const supported = isVersion(version!) && !isBelowMinimum(version!, minimum);
  return json(200, { minimum, supported });
}

export const sessionOperations: DemoOperations = {
  "session.me": ({ world, caller }) => json(200, world.accountRecord(caller)),
  "session.signOut": () => noContent(),
  "session.setLocale": ({ caller, body }) => {
    const locale = isRecord(body) ? body.locale : undefined;
    if (locale !== "en" && locale !== "mr") return refusal(400, "VALIDATION_FAILED", ["locale"]);
    caller.account.preferredLocale = locale;
    return noContent();
  },
  "account.notice": ({ world, params }) => {
    const notice = world.data.notices.find((n) => n.id === params.noticeId);
    return notice ? json(200, structuredClone(notice)) : refusal(404, "NOT_FOUND");
  },
  "account.acceptNotice": ({ world, caller, body }) => {
    const r = isRecord(body) ? body : {};
    const fields: string[] = [];
    if (typeof r.noticeVersionId !== "string" || r.noticeVersionId === "")
      fields.push("noticeVersionId");
    if (r.locale !== "en" && r.locale !== "mr") fields.push("locale");
    if (fields.length > 0) return refusal(400, "VALIDATION_FAILED", fields);
    if (!world.data.notices.some((n) => n.id === r.noticeVersionId))
      return refusal(404, "NOT_FOUND");
    const a = caller.account;
    if (a.currentNoticeId !== r.noticeVersionId) return refusal(409, "NOTICE_VERSION_NOT_CURRENT");
    // An adult accepts for herself; a minor's acceptance stands beside the guardian's consent.
    a.consentState = a.consentState === "acceptance_required" ? "accepted" : "recorded";
    if (a.gate === "NOTICE_ACCEPTANCE_REQUIRED" || a.gate === "CONSENT_REQUIRED") a.gate = null;
    return noContent();
  },
  "student.completeExamTour": ({ world, caller }) => {
    caller.account.examTourCompletedAt ??= world.iso();
    return noContent();
  },
};
