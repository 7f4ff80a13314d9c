import { createContext, useContext } from "react";
import type { ComponentType, ReactNode } from "react";
import { NO_ROUTES } from "../frame/registry";
import type { RouteRegistry } from "../frame/registry";
import type { ActiveAttemptPointer, OpenAttemptCheck } from "../gates/openAttempt";
import type { Api } from "../service";
import type { KeyValueStore } from "../store";
import type { AppDeps, LabOutbox } from "./appDeps";

type FoundAttempt = Extract<OpenAttemptCheck, { kind: "found" }>;

/**
 * What the roles keep on this device that the session has to know about: a test left open,
 * answers not yet sent and lab records. Core asks; the role that wrote the records answers.
 */
export interface DeviceRecords {
  /** The pointer to the test this device was sitting, whoever wrote it; null when none. */
  openAttempt(store: Pick<KeyValueStore, "get">): Promise<ActiveAttemptPointer | null>;
  /** The pointer that leads this membership back into its own test at start; null when none. */
  resumeAttempt(
    store: Pick<KeyValueStore, "get">,
    membershipId: string,
  ): Promise<ActiveAttemptPointer | null>;
  /** Keys an involuntary end of the session (401, inactive account) leaves on the device. */
  keptOnInvoluntaryEnd(key: string): boolean;
  /**
   * The keys holding records another member left here (kept answers of an ended session); a
   * sign-out of `membershipId` leaves them for their owner.
   */
  othersRecords(
    store: KeyValueStore,
    membershipId: string | null,
  ): Promise<(key: string) => boolean>;
  /** How many of this member's answers and marks wait here; null when the store cannot tell. */
  countUnsent(store: KeyValueStore, membershipId: string | null): Promise<number | null>;
  /** Sends what this member left waiting here, as far as the service takes it. */
  sendUnsent(
    deps: { api: Api; store: KeyValueStore; now(): number },
    membershipId: string | null,
  ): Promise<void>;
  /** The outbox that carries lab records to the service. */
  createLabOutbox(deps: {
    labEvents: Api["labEvents"];
    store: KeyValueStore;
    now(): number;
    newId(): string;
  }): LabOutbox;
}

/** A screen a role shows at start in place of the offline error; `key` names what it shows. */
export interface OfflineSitting {
  readonly key: string;
  readonly Screen: ComponentType;
}

/**
 * Asked when the start-up checks cannot reach the service: what this device can go on with
 * meanwhile for `signedIn` (the sign-in kept on it), or null. It must never offer anything kept
 * for another sign-in.
 */
export type OfflineStart = (deps: AppDeps, signedIn: string) => Promise<OfflineSitting | null>;

/**
 * What the roles bring to the core: their screens and the answers the core asks of them. Core
 * defines the shape; the app at the top fills it in, so core never imports a role.
 */
export interface AppParts {
  /** Each role's destinations with their screens. */
  readonly routes: RouteRegistry;
  /** How the update screen lets a student finish an open test before updating. */
  readonly FinishView?: ComponentType<{ found: FoundAttempt; onLeave(): void }>;
  readonly device: DeviceRecords;
  readonly offlineStart?: OfflineStart;
}

const idleOutbox: LabOutbox = {
  add: async () => undefined,
  pending: async () => 0,
  flush: async () => undefined,
  setMember: () => undefined,
};

/** A device that holds nothing of any role: no open test, nothing unsent, nothing to keep. */
export const NO_DEVICE_RECORDS: DeviceRecords = {
  openAttempt: async () => null,
  resumeAttempt: async () => null,
  keptOnInvoluntaryEnd: () => false,
  othersRecords: async () => () => false,
  countUnsent: async () => 0,
  sendUnsent: async () => undefined,
  createLabOutbox: () => idleOutbox,
};

export const EMPTY_PARTS: AppParts = { routes: NO_ROUTES, device: NO_DEVICE_RECORDS };

const PartsContext = createContext<AppParts>(EMPTY_PARTS);

export function AppPartsProvider({ parts, children }: { parts: AppParts; children: ReactNode }) {
  return <PartsContext.Provider value={parts}>{children}</PartsContext.Provider>;
}

export function useAppParts(): AppParts {
  return useContext(PartsContext);
}
