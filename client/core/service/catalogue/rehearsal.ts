import { op } from "../operation";
import type { Id, IsoTime } from "./records";

export interface RehearsalBlock {
  sectionId: string;
  items: number;
  answered: number;
  submittedAt: IsoTime | null;
  changedNotSubmitted: number;
}

export interface RehearsalState {
  attemptId: Id;
  previewEndsAt: IsoTime;
  previewLocked: boolean;
  closed: boolean;
  serverTime: IsoTime;
  blocks: RehearsalBlock[];
  items: number;
  answered: number;
  unanswered: number;
  submittedBlocks: number;
  changedNotSubmitted: number;
}

// Block submission of board rehearsal tests.
export const rehearsal = {
  state: op<(schoolId: Id, attemptId: Id) => RehearsalState>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/rehearsal",
    args: ["schoolId", "attemptId"],
    value: "body",
  }),
  submitBlock: op<(schoolId: Id, attemptId: Id, sectionId: string) => RehearsalState>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/block-submits",
    args: ["schoolId", "attemptId", "sectionId"],
    body: ["sectionId"],
    value: "body",
  }),
};
