import type { HostBinding } from "../host/binding";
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

export type UploadProgressListener = (fraction: number) => void;

/** One way for a file's bytes to reach a storage target. */
export type UploadRoad = (
  target: UploadTarget,
  file: Blob,
  onProgress?: UploadProgressListener,
) => Promise<Result<void>>;

export interface Uploader {
  put(grant: UploadGrant, file: Blob, onProgress?: UploadProgressListener): Promise<Result<void>>;
}

/** What the host's upload road needs of the binding. */
export type HostUploads = Pick<
  HostBinding,
  "uploadBegin" | "uploadChunk" | "uploadFinish" | "uploadAbort" | "onUploadProgress"
>;

/** The host takes at most this many decoded bytes per chunk. */
export const UPLOAD_CHUNK_BYTES = 4 * 1024 * 1024;

function isTarget(target: unknown): target is UploadTarget {
  return (
    typeof target === "object" &&
    target !== null &&
    typeof (target as UploadTarget).url === "string" &&
    typeof (target as UploadTarget).method === "string"
  );
}

function reporter(onProgress?: UploadProgressListener): UploadProgressListener {
  return (fraction) => {
    try {
      onProgress?.(fraction);
    } catch {
      // Progress is a courtesy to the screen; the upload goes on.
    }
  };
}

// Sends file bytes to a storage endpoint exactly as the grant says: no token, no client headers,
// no time bound.
export async function sendUpload(
  transport: FetchFunction,
  target: UploadTarget,
  file: Blob,
  onProgress?: UploadProgressListener,
): Promise<Result<void>> {
  if (!isTarget(target)) return fail("INTERNAL_ERROR", null);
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
  reporter(onProgress)(1);
  return ok(undefined);
}

/** The web's own road: one request with the whole file as its body. */
export function webUploadRoad(transport: FetchFunction): UploadRoad {
  return (target, file, onProgress) => sendUpload(transport, target, file, onProgress);
}

/** A blob's bytes, read by the web view itself. Never a Blob or File handed on: the host takes
 * an ArrayBuffer only. */
export function blobBytes(blob: Blob): Promise<ArrayBuffer> {
  return blob.arrayBuffer();
}

// The host answers a refused upload (origin, header, size, a bad step) with its own text; only a
// transport failure ("upload: offline") counts as being offline. Storage that answered before
// every chunk was handed over is named by its status.
function refusal(reason: unknown): Result<void> {
  if (reason === "upload: offline") return fail(null, null);
  const early = typeof reason === "string" ? /^upload: status (\d{3})$/.exec(reason) : null;
  return fail("UPLOAD_FAILED", early ? Number(early[1]) : null);
}

/**
 * Inside the host: the file is read in chunks and handed over as bytes through the upload
 * commands; the host sends them to storage while later chunks still arrive. Progress counts both
 * halves: bytes handed over and bytes the host has sent.
 */
export function hostUploadRoad(
  host: HostUploads,
  readBytes: (blob: Blob) => Promise<ArrayBuffer> = blobBytes,
): UploadRoad {
  return async (target, file, onProgress) => {
    if (!isTarget(target)) return fail("INTERNAL_ERROR", null);
    const report = reporter(onProgress);
    const size = file.size;
    let uploadId: string;
    try {
      ({ uploadId } = await host.uploadBegin({
        url: target.url,
        method: target.method,
        headers: { ...target.headers },
        length: size,
      }));
    } catch (reason) {
      return refusal(reason);
    }

    let handed = 0;
    let sent = 0;
    const publish = () => report(size === 0 ? 0 : Math.min(1, (handed + sent) / (2 * size)));
    const stop = host.onUploadProgress((progress) => {
      if (progress.uploadId !== uploadId) return;
      sent = progress.sent;
      publish();
    });
    publish();
    try {
      // One chunk travels while the next is read. The host takes them strictly in order and
      // refuses everything after one it refused.
      const read = (at: number) => readBytes(file.slice(at, at + UPLOAD_CHUNK_BYTES));
      let next = size > 0 ? read(0) : null;
      while (next) {
        const bytes = await next;
        if (bytes.byteLength === 0) throw new Error("the file ended early");
        const offset = handed;
        const end = offset + bytes.byteLength;
        next = end < size ? read(end) : null;
        next?.catch(() => undefined);
        await host.uploadChunk(uploadId, offset, bytes);
        handed = end;
        publish();
      }
      const { status } = await host.uploadFinish(uploadId);
      if (status < 200 || status > 299) return fail("UPLOAD_FAILED", status);
      report(1);
      return ok(undefined);
    } catch (reason) {
      // The host already dropped an upload it refused; this frees one that failed on our side.
      host.uploadAbort(uploadId).catch(() => undefined);
      return refusal(reason);
    } finally {
      stop();
    }
  };
}

/** An uploader that sends each grant's file by the given road. */
export function uploaderOver(road: UploadRoad): Uploader {
  return { put: (grant, file, onProgress) => road(grant?.upload, file, onProgress) };
}

// The web view's own fetch is the default road; it is looked up per call so it can be replaced.
export function createUploader(
  transport: FetchFunction = (input, init) => globalThis.fetch(input, init),
): Uploader {
  return uploaderOver(webUploadRoad(transport));
}
