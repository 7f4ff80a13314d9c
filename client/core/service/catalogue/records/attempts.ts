// An attempt as the service sends it.

import type { Answer, AttemptItem, ChoiceGroup, Question } from "../../../../shared/model/types";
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
