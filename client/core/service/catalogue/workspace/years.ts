// Academic years and the rollover from one year to the next.

import { str, num, anything, oneOf, nullable, optional, list, record, required } from "../../shape";
import { academicYearShape } from "../records";
import { read } from "../../mapping";
import { op } from "../../operation";
import type { AcademicYear, Id, IsoDate, IsoTime } from "../records";

export interface NewAcademicYear {
  label: string;
  startsOn: IsoDate;
  endsOn: IsoDate;
}

export interface RolloverPlan {
  fromYearId: Id;
  toYearId: Id;
  mappings: { fromClassroomId: Id; toClassroomId: Id }[];
  exceptions: unknown[];
}

// A commit names the preview it was shown, so a preview the school has moved past is refused.
export interface RolloverCommit extends RolloverPlan {
  operationKey: string;
  planHash: string;
}

export type RolloverAction = "promote" | "repeat" | "move" | "leave" | "graduate";

export interface RolloverRow {
  membershipId: Id;
  displayName: string;
  action: RolloverAction;
  /** The roll number in the new class, for students who get one. */
  rollNumber?: number | null;
  /** Set when the service had to give a new roll number: the one the student held before. */
  renumberedFrom?: number | null;
}

/** Work the year being left still holds: a class test still open, or results not released. */
export interface RolloverOpenWork {
  kind: "open_test" | "unreleased_results";
  classroomId: Id;
  title: string;
  /** Students whose results wait for release (0 for an open test). */
  students: number;
}

export interface RolloverPreview {
  planHash: string;
  rows: RolloverRow[];
  conflicts: string[];
  /** What must be finished or released before the commit; the commit refuses while any is. */
  openWork?: RolloverOpenWork[];
}

export interface RolloverResult extends RolloverPlan {
  id: Id;
  planHash: string;
  rows: RolloverRow[];
  enrolled: number;
  committedAt: IsoTime;
}

// How each answer is read.
export const rolloverRowShape = record<RolloverRow>({
  membershipId: required(str),
  displayName: str,
  action: oneOf("promote", "repeat", "move", "leave", "graduate"),
  rollNumber: optional(nullable(num)),
  renumberedFrom: optional(nullable(num)),
});

export const rolloverPreviewShape = record<RolloverPreview>({
  planHash: str,
  rows: list(rolloverRowShape),
  conflicts: list(str),
  openWork: optional(
    list(
      record<RolloverOpenWork>({
        kind: oneOf("open_test", "unreleased_results"),
        classroomId: str,
        title: str,
        students: num,
      }),
    ),
  ),
});

export const rolloverResultShape = record<RolloverResult>({
  id: required(str),
  planHash: str,
  rows: list(rolloverRowShape),
  enrolled: num,
  committedAt: str,
  fromYearId: str,
  toYearId: str,
  mappings: list(
    record<RolloverResult["mappings"][number]>({
      fromClassroomId: str,
      toClassroomId: str,
    }),
  ),
  exceptions: list(anything),
});

export const workspaceYears = {
  createYear: op<(schoolId: Id, request: NewAcademicYear) => AcademicYear>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/academic-years",
    args: ["schoolId", "request"],
    body: "request",
    value: read(academicYearShape),
  }),
  previewRollover: op<(schoolId: Id, request: RolloverPlan) => RolloverPreview>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/year-rollovers/preview",
    args: ["schoolId", "request"],
    body: "request",
    value: read(rolloverPreviewShape),
  }),
  commitRollover: op<(schoolId: Id, request: RolloverCommit) => RolloverResult>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/year-rollovers",
    args: ["schoolId", "request"],
    body: "request",
    value: read(rolloverResultShape),
  }),
};
