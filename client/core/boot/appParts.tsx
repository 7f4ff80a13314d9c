import { createContext, useContext } from "react";
import type { ComponentType, ReactNode } from "react";
import type { ScreenRegistry } from "../frame/RouteScreen";
import type { OpenAttemptCheck } from "../gates/openAttempt";

type FoundAttempt = Extract<OpenAttemptCheck, { kind: "found" }>;

/**
 * What the roles bring to the core: their screens and the answers the core asks of them. Core
 * defines the shape; the app at the top fills it in, so core never imports a role.
 */
export interface AppParts {
  /** Each role's screens by route name ("all" for the screens every role shares). */
  readonly screens: ScreenRegistry;
  /** How the update screen lets a student finish an open test before updating. */
  readonly FinishView?: ComponentType<{ found: FoundAttempt; onLeave(): void }>;
}

export const EMPTY_PARTS: AppParts = { screens: {} };

const PartsContext = createContext<AppParts>(EMPTY_PARTS);

export function AppPartsProvider({ parts, children }: { parts: AppParts; children: ReactNode }) {
  return <PartsContext.Provider value={parts}>{children}</PartsContext.Provider>;
}

export function useAppParts(): AppParts {
  return useContext(PartsContext);
}
