// Question papers as lists show them.

import { str, num, bool, anything, oneOf, nullable, list, record, required } from "../../shape";
import { classLevelShape, type ClassLevel, type Id, type IsoTime } from "./common";

export interface PaperSummary {
  id: Id;
  formatVersionId: Id;
  compiledHash: string;
  boardLabelled: boolean;
  readinessSnapshotId: Id | null;
  classLevel: ClassLevel;
  title: string;
  mode: "auto";
  seed: unknown;
  assemblerVersion: unknown;
  state: "draft" | "published";
  items: unknown[];
  publishedAt: IsoTime | null;
  revision: number;
  createdAt: IsoTime;
}

export const paperSummaryShape = record<PaperSummary>({
  id: required(str),
  formatVersionId: str,
  compiledHash: str,
  boardLabelled: bool,
  readinessSnapshotId: nullable(str),
  classLevel: classLevelShape,
  title: str,
  mode: oneOf("auto"),
  seed: anything,
  assemblerVersion: anything,
  state: oneOf("draft", "published"),
  items: list(anything),
  publishedAt: nullable(str),
  revision: num,
  createdAt: str,
});
