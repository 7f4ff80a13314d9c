import type { Id } from "../../core/service/catalogue/records";
import { isRecord, refusal, type DemoReply } from "../http";
import type { PracticeBank } from "./bank";

// A student's bookmarks, newest first, each answered with its question's own stem.

export interface Bookmark {
  questionId: Id;
  createdAt: string;
}

export function bookmarkList(bank: PracticeBank, list: readonly Bookmark[]) {
  return list.map((b) => {
    const v = bank.current(b.questionId);
    return v
      ? {
          ...b,
          question: {
            questionId: v.questionId,
            stem: v.stem,
            chapterKey: v.chapterKey,
            responseType: v.body.type,
          },
        }
      : { ...b };
  });
}

/**
 * The list after setting or clearing one bookmark, or a refusal. A question can be bookmarked
 * while the bank has it, or once the student met it in practice (`met`).
 */
export function toggleBookmark(
  bank: PracticeBank,
  list: Bookmark[],
  questionId: Id,
  body: unknown,
  met: () => boolean,
  now: () => string,
): Bookmark[] | DemoReply {
  if (!isRecord(body) || typeof body.bookmarked !== "boolean")
    return refusal(400, "VALIDATION_FAILED", ["bookmarked"]);
  const has = list.some((b) => b.questionId === questionId);
  if (body.bookmarked && !has) {
    if (!bank.current(questionId) && !met()) return refusal(404, "NOT_FOUND");
    list.unshift({ questionId, createdAt: now() });
  }
  return body.bookmarked ? list : list.filter((b) => b.questionId !== questionId);
}
