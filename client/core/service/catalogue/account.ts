import { computedFromBody } from "../mapping";
import { op } from "../operation";
import { objectOf, requiredText, text, type JsonRecord } from "../readers";
import type { Id, IsoTime, Locale } from "./records";

export interface NoticeVersion {
  id: Id;
  version: string | number;
  title: { en: string; mr: string };
  body: { en: string; mr: string };
  effectiveOn: IsoTime;
  contentHash: string;
  requiresFreshConsent: boolean;
}

function bilingual(value: unknown): { en: string; mr: string } {
  const both = objectOf(value);
  return { en: text(both.en), mr: text(both.mr) };
}

/** The notice to accept; it is accepted by its id, so a notice without one is unreadable. */
export function readNotice(body: JsonRecord): NoticeVersion {
  const version = body.version;
  return {
    ...body,
    id: requiredText(body.id, "notice id"),
    version: typeof version === "number" || typeof version === "string" ? version : "",
    title: bilingual(body.title),
    body: bilingual(body.body),
    effectiveOn: text(body.effectiveOn),
    contentHash: text(body.contentHash),
    requiresFreshConsent: body.requiresFreshConsent === true,
  };
}

export const account = {
  notice: op<(schoolId: Id, noticeId: Id) => NoticeVersion>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/notice-versions/{noticeId}",
    args: ["schoolId", "noticeId"],
    value: computedFromBody(readNotice),
  }),
  acceptNotice: op<(noticeVersionId: Id, locale: Locale) => void>({
    method: "POST",
    path: "/api/v1/notice-acceptances",
    args: ["noticeVersionId", "locale"],
    body: ["noticeVersionId", "locale"],
    value: "none",
  }),
};
