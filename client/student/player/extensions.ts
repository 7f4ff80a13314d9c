import { createContext, type ComponentType } from "react";
import type { Navigate } from "../../core/frame/routes";
import type { AttemptItem } from "../../shared/model/types";

/**
 * What other student screens add to the player and the receipt, outside finish-only mode: tools
 * beside a practice question (the bookmark button) and the review under a practice receipt. The
 * player itself knows nothing of practice.
 */
export interface PlayerExtensions {
  QuestionTools?: ComponentType<{ item: AttemptItem; index: number; stem: string }>;
  PracticeReview?: ComponentType<{ attemptId: string; navigate: Navigate }>;
}

export const PlayerExtensionsContext = createContext<PlayerExtensions>({});
