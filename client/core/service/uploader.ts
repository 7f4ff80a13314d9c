import type { FetchFunction } from "../net/relayFetch";
import { fail, ok, type Result } from "../result";

export interface UploadTarget {
  url: string;
  method: string;
  headers: Record<string, string>;
  expiresInSeconds: number;
}

export interface UploadGrant {
  uploadKey: string;
  upload: UploadTarget;
}

export interface Uploader {
  put(
    grant: UploadGrant,
    file: Blob,
    onProgress?: (fraction: number) => void,
  ): Promise<Result<void>>;
}

// Sends file bytes to a storage endpoint exactly as the grant says: no token, no client headers,
// no time bound.
export async function sendUpload(
  transport: FetchFunction,
  target: UploadTarget,
  file: Blob,
  onProgress?: (fraction: number) => void,
): Promise<Result<void>> {
  if (typeof target !== "object" || target === null || typeof target.url !== "string") {
    return fail("INTERNAL_ERROR", null);
  }
  let response: Response;
  try {
    response = await transport(target.url, {
      method: target.method,
      headers: { ...target.headers },
      body: file,
    });
  } catch {
    return fail(null, null);
  }
  if (response.status < 200 || response.status > 299) return fail("UPLOAD_FAILED", response.status);
  try {
    onProgress?.(1);
  } catch {
    // Progress is a courtesy to the screen; the upload itself succeeded.
  }
  return ok(undefined);
}

// The web view's own fetch is the default road; it is looked up per call so it can be replaced.
export function createUploader(
  transport: FetchFunction = (input, init) => globalThis.fetch(input, init),
): Uploader {
  return {
    put: (grant, file, onProgress) => sendUpload(transport, grant?.upload, file, onProgress),
  };
}
