export { createLabMonitor, LabMonitor, type LabMonitorDeps, type LabMonitorState } from "./monitor";
export {
  createLabEventOutbox,
  LAB_OUTBOX_STORE_FAILED,
  type LabEntryInput,
  type LabEventOutbox,
  type LabEventOutboxDeps,
  type LabEventsApi,
  type LabFlushReport,
} from "./outbox";
export {
  LabModeNotice,
  LabWarningDialog,
  useLabMonitorState,
  type LabWarningDialogProps,
} from "./LabNotice";
export {
  labEventsPrefix,
  labOutboxKey,
  labLogKey,
  type LabEntry,
  type LabEvent,
  type LabEventKind,
} from "./events";
export type { LabWindow } from "./windowOwner";
