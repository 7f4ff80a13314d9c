export { isInsideHost, hostBridge, type HostBridge } from "./bridge";
export { createHostBinding, type HostBinding } from "./binding";
export { createShell, DEMO_MODE_REFUSAL, isDemoModeRefusal, type Shell } from "./shell";
export {
  createHostWindow,
  createHostDeepLinks,
  type HostWindow,
  type HostDeepLinks,
  type WindowSize,
} from "./window";
export type {
  HostConfig,
  MediaAnswer,
  NetRequest,
  NetResponse,
  SaveFileAnswer,
  SaveFileRequest,
  UploadBegin,
  UploadProgress,
} from "./types";
