// An attempt, and what its operations answer, as the service sends them.

import type {
  Answer,
  AttemptItem,
  ChoiceGroup,
  PracticeFeedback,
  Question,
} from "../../../../shared/model/types";
import type { Id, IsoTime } from "./common";

export type AttemptPurpose = "assignment" | "practice";
export type AttemptState = "in_progress" | "submitted" | "expired";

export interface AttemptRecord {
  id: Id;
  purpose: AttemptPurpose;
  assignmentId?: Id | null;
  mode?: string;
  state: AttemptState;
  startedAt: IsoTime;
  expiresAt: IsoTime | null;
  closedAt: IsoTime | null;
  revision: number;
  writerEpoch: number;
  items: AttemptItem[];
  answers: Answer[];
  choiceGroups: ChoiceGroup[];
  countMarked: number[];
}

export interface AttemptView {
  attempt: AttemptRecord;
  questions: Question[];
  serverTime: IsoTime;
  writerGranted?: boolean;
}

export interface SaveResponsesAck {
  revision: number;
  acceptedAt: IsoTime;
}

export interface Receipt {
  attemptId: Id;
  code: string;
  state: "submitted" | "expired";
  answered: number;
  items: number;
  revision: number;
  closedAt: IsoTime;
  countedItems: number[] | null;
}

export interface SubmitOutcome {
  attempt: AttemptRecord;
  receipt: Receipt;
}

export interface PracticeResult {
  attempt: AttemptRecord;
  questions: Question[];
  feedback: PracticeFeedback[];
  objectiveMarks: number;
  objectiveMaxMarks: number;
  selfAssessedMarks: number;
  teacherAssessedMarks: number;
}
