import { op } from "../operation";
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

export const account = {
  notice: op<(schoolId: Id, noticeId: Id) => NoticeVersion>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/notice-versions/{noticeId}",
    args: ["schoolId", "noticeId"],
    value: "body",
  }),
  acceptNotice: op<(noticeVersionId: Id, locale: Locale) => void>({
    method: "POST",
    path: "/api/v1/notice-acceptances",
    args: ["noticeVersionId", "locale"],
    body: ["noticeVersionId", "locale"],
    value: "none",
  }),
};
