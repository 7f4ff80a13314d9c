import type { FetchFunction } from "../net/relayFetch";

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
}
