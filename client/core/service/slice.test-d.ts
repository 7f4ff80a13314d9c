// Checked by the type check, never run: a screen's slice carries the catalogue's own results and
// nothing it did not name, and the container's facade fits any slice of it.
import { expectTypeOf } from "vitest";
import type { Result } from "../result";
import type {
  Api,
  ApiSlice,
  AttemptRecord,
  MediaSlice,
  Media,
  StudentJournal,
  GalleryItem,
  Workspace,
  WorkspaceSlice,
} from ".";

type Journal = ApiSlice<{ student: "journals" | "journalCsv" }>;
declare const journal: Journal;

expectTypeOf(journal.student.journals).returns.toEqualTypeOf<Promise<Result<StudentJournal[]>>>();
expectTypeOf(journal.student.journalCsv).parameters.toEqualTypeOf<[string, string]>();
// @ts-expect-error an operation the screen did not name
void journal.student.practicals;
// @ts-expect-error a group the screen did not name
void journal.teacher;
// @ts-expect-error an operation no group has
export type Misspelt = ApiSlice<{ student: "journal" }>;

declare const api: Api;
declare const media: Media;
expectTypeOf(api).toExtend<Journal>();
expectTypeOf(media).toExtend<MediaSlice<{ gallery: "get" }>>();
expectTypeOf<MediaSlice<{ gallery: "get" }>["gallery"]["get"]>().returns.toEqualTypeOf<
  Promise<Result<GalleryItem>>
>();

// The practice history's attempts arrive read, so a screen never casts them.
expectTypeOf<ApiSlice<{ student: "myAttempts" }>["student"]["myAttempts"]>().returns.toEqualTypeOf<
  Promise<Result<AttemptRecord[]>>
>();

declare const workspace: Workspace;
expectTypeOf(workspace).toExtend<WorkspaceSlice<"consents" | "stageRoster">>();
// @ts-expect-error an operation the workspace does not have
export type NoSuchOperation = WorkspaceSlice<"members">;
