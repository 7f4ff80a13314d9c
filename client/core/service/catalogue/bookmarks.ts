import { computedFromList } from "../mapping";
import { op } from "../operation";
import { isRecord } from "../response";
import type { Id, IsoTime } from "./records";

export interface BookmarkItem {
  questionId: Id;
  createdAt: IsoTime;
  question: unknown;
}

export interface BookmarkList {
  questionIds: Id[];
  items: BookmarkItem[];
}

// Both bookmark operations answer the whole list; entries that are not records are skipped.
const bookmarkList = computedFromList("bookmarks", (entries): BookmarkList => {
  const items = entries.filter(isRecord).map((entry): BookmarkItem => ({
    questionId: entry.questionId as Id,
    createdAt: entry.createdAt as IsoTime,
    question: entry.question ?? null,
  }));
  return { questionIds: items.map((item) => item.questionId), items };
});

export const bookmarks = {
  list: op<(schoolId: Id) => BookmarkList>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/bookmarks",
    args: ["schoolId"],
    value: bookmarkList,
  }),
  set: op<(schoolId: Id, questionId: Id, bookmarked: boolean) => BookmarkList>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/bookmarks/{questionId}",
    args: ["schoolId", "questionId", "bookmarked"],
    body: ["bookmarked"],
    value: bookmarkList,
  }),
};
