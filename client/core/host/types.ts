// What the host hands the page: its configuration, the relay's request and answer records, and
// the file road's records.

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

/** Where an upload goes: a storage target named by the service, and the file's size. */
export interface UploadBegin {
  url: string;
  method: string;
  headers: Record<string, string>;
  length: number;
}

/** The host's report while it sends an upload's bytes. */
export interface UploadProgress {
  uploadId: string;
  sent: number;
  total: number;
}

export interface MediaAnswer {
  contentType: string;
  bodyBase64: string;
}

export interface SaveFileRequest {
  suggestedName: string;
  contentType: string;
  text: string;
}

export interface SaveFileAnswer {
  saved: boolean;
  name: string;
}
