import type { AttemptItem, ChoiceGroup, PaperSummary } from "../../core/service/catalogue/records";
import type { DemoQuestion } from "../attempts/seed";
import type { DemoWorld } from "../world/world";
import type { PaperIssue } from "./assemble";

export interface PaperReview {
  decision: "approved" | "changes_requested";
  paperRevision: number;
  reviewerMembershipId: string;
  reviewedAt: string;
}

// One paper of the school: the fixed list of questions a class test uses, and what the
// assembler found when it built it.
export interface DemoPaper {
  summary: Omit<PaperSummary, "items"> & { items: AttemptItem[] };
  sections: { sectionId: string; questionIds: string[] }[];
  choiceGroups: ChoiceGroup[];
  issues: PaperIssue[];
  reviews: PaperReview[];
  reviewRequired: boolean;
  builtBy: string;
  // The questions as they were when the paper was built, keys included; never sent to students.
  questions: DemoQuestion[];
}

export interface PapersArea {
  papers: DemoPaper[];
}

export function paperOf(area: PapersArea, id: string): DemoPaper | undefined {
  return area.papers.find((p) => p.summary.id === id);
}

/** The school's papers; the world seeds them on first use. */
export function papersOf(world: DemoWorld): PapersArea {
  return world.area("papers", () => ({ papers: [] }));
}
