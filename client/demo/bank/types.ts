import type {
  CurriculumDetail,
  QuestionContent,
  VersionState,
} from "../../core/service/catalogue/teacherAuthoring";
import type { ClassLevel, Id, IsoTime } from "../../core/service/catalogue/records";

export type { QuestionContent, VersionState };

// Where a version came from: written on the form, brought in by an import, or copied from the
// starter library (itself through an import record, as the service does it).
export type VersionOrigin =
  | { kind: "authored" }
  | { kind: "import"; importId: Id; rowId: Id }
  | { kind: "starter"; importId: Id; starterVersionId: Id };

export interface BankReview {
  decision: "approved" | "changes_requested";
  contentHash: string;
  comment: string | null;
  reviewedAt: IsoTime;
  reviewerMembershipId: Id;
}

export interface BankVersion {
  id: Id;
  questionId: Id;
  versionNo: number;
  parentVersionId: Id | null;
  state: VersionState;
  content: QuestionContent;
  contentHash: string;
  origin: VersionOrigin;
  // Who wrote or last edited this version; that member may not review it.
  authorMembershipId: Id;
  createdAt: IsoTime;
  publishedAt: IsoTime | null;
  revision: number;
  reviews: BankReview[];
}

export interface BankQuestion {
  id: Id;
  curriculumId: Id;
  classLevel: ClassLevel;
  currentVersionId: Id | null;
  retiredAt: IsoTime | null;
  retiredReason: string | null;
  solutionExposed: boolean;
  revision: number;
  createdAt: IsoTime;
  // Oldest first; the last one is the latest version.
  versionIds: Id[];
}

export type Curriculum = CurriculumDetail;
