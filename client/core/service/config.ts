import type { FetchFunction } from "../net/relayFetch";
import type { UploadRoad } from "./uploader";

export const DEFAULT_TIMEOUT_MS = 20000;

export interface TokenSource {
  getToken(): Promise<string | null>;
}

export interface AppInfo {
  platform: string;
  version: string;
}

export interface ServiceConfig {
  baseUrl: string;
  tokens: TokenSource;
  app: AppInfo;
  fetch: FetchFunction;
  onUpdateRequired: () => void;
  onUnauthenticated: () => void;
  timeoutMs?: number;
  /** How file bytes reach a storage target; the transport itself (`fetch`) when absent. */
  uploads?: UploadRoad;
}
