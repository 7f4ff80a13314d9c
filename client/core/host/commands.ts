import type { NetRequest } from "./types";

export type NoArgs = Record<never, never>;

/**
 * Each host command's arguments by name, as the host's command families declare them: strings,
 * booleans, integers (`number`), objects, and bytes (`ArrayBuffer`, which go by the byte road).
 * The host's contract test reads this list, so a name or a type that differs from the host's
 * tables fails its build.
 */
export interface HostCommandArgs {
  app_config: NoArgs;
  store_get: { key: string };
  store_set: { key: string; value: string };
  store_remove: { key: string };
  store_keys: NoArgs;
  store_wipe: NoArgs;
  net_fetch: { request: NetRequest };
  open_web: { path: string };
  upload_begin: { url: string; method: string; headers: Record<string, string>; length: number };
  upload_chunk: { uploadId: string; offset: number; bytes: ArrayBuffer };
  upload_finish: { uploadId: string };
  upload_abort: { uploadId: string };
  media_fetch: { url: string };
  save_file: { suggestedName: string; contentType: string; text: string };
  "shell:current_deep_links": NoArgs;
  "shell:is_fullscreen": NoArgs;
  "shell:set_fullscreen": { fullscreen: boolean };
  "shell:focus": NoArgs;
  "shell:start_drag": NoArgs;
}

export type HostCommand = keyof HostCommandArgs;

/** A command's arguments as a call passes them: none at all for a command that takes none. */
export type ArgsOf<C extends HostCommand> = keyof HostCommandArgs[C] extends never
  ? []
  : [HostCommandArgs[C]];
