import { errorTextOf, hostBridge, type HostBridge } from "./bridge";
import type { ArgsOf, HostCommand } from "./commands";
import type {
  HostConfig,
  MediaAnswer,
  NetRequest,
  NetResponse,
  SaveFileAnswer,
  SaveFileRequest,
  UploadBegin,
  UploadProgress,
} from "./types";

// The host commands, one method each. A host error rejects with its error text (a string).
export interface HostBinding {
  config(): Promise<HostConfig>;
  storeGet(key: string): Promise<string | null>;
  storeSet(key: string, value: string): Promise<void>;
  storeRemove(key: string): Promise<void>;
  storeKeys(): Promise<string[]>;
  storeWipe(): Promise<void>;
  netFetch(request: NetRequest): Promise<NetResponse>;
  openWeb(path: string): Promise<void>;
  uploadBegin(request: UploadBegin): Promise<{ uploadId: string }>;
  /** Hands over one chunk's bytes; the bridge sends them as bytes, never as text. */
  uploadChunk(uploadId: string, offset: number, bytes: ArrayBuffer): Promise<{ received: number }>;
  uploadFinish(uploadId: string): Promise<{ status: number }>;
  uploadAbort(uploadId: string): Promise<void>;
  /** The host's progress reports while it sends uploads; the returned function stops them. */
  onUploadProgress(listener: (progress: UploadProgress) => void): () => void;
  mediaFetch(url: string): Promise<MediaAnswer>;
  saveFile(request: SaveFileRequest): Promise<SaveFileAnswer>;
}

function isProgress(payload: unknown): payload is UploadProgress {
  if (typeof payload !== "object" || payload === null) return false;
  const p = payload as Record<string, unknown>;
  return (
    typeof p.uploadId === "string" && typeof p.sent === "number" && typeof p.total === "number"
  );
}

export function createHostBinding(bridge: HostBridge = hostBridge()): HostBinding {
  // The answer's type is the binding's word for it; the arguments are the command's own.
  const send = async <C extends HostCommand, T>(command: C, ...[args]: ArgsOf<C>): Promise<T> => {
    try {
      return (await bridge.invoke(command, args ?? {})) as T;
    } catch (reason) {
      throw errorTextOf(reason);
    }
  };
  const nothing = async <C extends HostCommand>(command: C, ...args: ArgsOf<C>): Promise<void> => {
    await send<C, unknown>(command, ...args);
  };
  return {
    config: () => send("app_config"),
    storeGet: (key) => send("store_get", { key }),
    storeSet: (key, value) => nothing("store_set", { key, value }),
    storeRemove: (key) => nothing("store_remove", { key }),
    storeKeys: () => send("store_keys"),
    storeWipe: () => nothing("store_wipe"),
    netFetch: (request) => send("net_fetch", { request }),
    openWeb: (path) => nothing("open_web", { path }),
    uploadBegin: ({ url, method, headers, length }) =>
      send("upload_begin", { url, method, headers, length }),
    uploadChunk: (uploadId, offset, bytes) => send("upload_chunk", { uploadId, offset, bytes }),
    uploadFinish: (uploadId) => send("upload_finish", { uploadId }),
    uploadAbort: (uploadId) => nothing("upload_abort", { uploadId }),
    onUploadProgress: (listener) =>
      bridge.listen("upload_progress", (payload) => {
        if (isProgress(payload)) listener(payload);
      }),
    mediaFetch: (url) => send("media_fetch", { url }),
    saveFile: ({ suggestedName, contentType, text }) =>
      send("save_file", { suggestedName, contentType, text }),
  };
}
