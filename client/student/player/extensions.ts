import { createContext, type ComponentType } from "react";
import type { Navigate } from "../../core/frame/routes";
import type { AttemptItem } from "../../shared/model/types";

/**
 * What other student screens add to the player and the receipt, outside finish-only mode: tools
 * beside a practice question (the bookmark button), a way to leave a practice for later, and the
 * review under a practice receipt. The player itself knows nothing of practice.
 */
export interface PlayerExtensions {
  QuestionTools?: ComponentType<{ item: AttemptItem; index: number; stem: string }>;
  /** A way out of a practice attempt that keeps it open, for a full paper run alone too. */
  PracticeLeave?: ComponentType;
  PracticeReview?: ComponentType<{ attemptId: string; navigate: Navigate }>;
}

export const PlayerExtensionsContext = createContext<PlayerExtensions>({});
