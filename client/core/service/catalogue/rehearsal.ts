import { str, num, bool, nullable, list, record, required } from "../shape";
import { read } from "../mapping";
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

// How each answer is read.
export const rehearsalBlockShape = record<RehearsalBlock>({
  sectionId: str,
  items: num,
  answered: num,
  submittedAt: nullable(str),
  changedNotSubmitted: num,
});

export const rehearsalStateShape = record<RehearsalState>({
  attemptId: required(str),
  previewEndsAt: str,
  previewLocked: bool,
  closed: bool,
  serverTime: str,
  blocks: list(rehearsalBlockShape),
  items: num,
  answered: num,
  unanswered: num,
  submittedBlocks: num,
  changedNotSubmitted: num,
});

// Block submission of board rehearsal tests.
export const rehearsal = {
  state: op<(schoolId: Id, attemptId: Id) => RehearsalState>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/rehearsal",
    args: ["schoolId", "attemptId"],
    value: read(rehearsalStateShape),
  }),
  submitBlock: op<(schoolId: Id, attemptId: Id, sectionId: string) => RehearsalState>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/attempts/{attemptId}/block-submits",
    args: ["schoolId", "attemptId", "sectionId"],
    body: ["sectionId"],
    value: read(rehearsalStateShape),
  }),
};
