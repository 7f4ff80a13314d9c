// What the host hands the page: its configuration and the relay's request and answer records.

export interface HostConfig {
  apiBaseUrl: string | null;
  publishableKey: string | null;
  clerkFrontendApi: string | null;
  version: string;
  platform: string;
}

export interface NetRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
}

export interface NetResponse {
  status: number;
  headers: Record<string, string>;
  body: string;
}
