export { DEFAULT_TIMEOUT_MS, type AppInfo, type ServiceConfig, type TokenSource } from "./config";
export {
  createUploader,
  hostUploadRoad,
  uploaderOver,
  webUploadRoad,
  type Uploader,
  type UploadGrant,
  type UploadRoad,
  type UploadTarget,
} from "./uploader";
export {
  createApi,
  createMedia,
  createWorkspace,
  type Api,
  type GalleryFacade,
  type Media,
  type ProfileFacade,
  type Workspace,
} from "./catalogue";
export type * from "./catalogue/records";
export type * from "./catalogue/account";
export type * from "./catalogue/attempts";
export type * from "./catalogue/bookmarks";
export type * from "./catalogue/gallery";
export type * from "./catalogue/labEvents";
export type * from "./catalogue/notifications";
export type * from "./catalogue/profile";
export type * from "./catalogue/progress";
export type * from "./catalogue/rehearsal";
export type * from "./catalogue/schoolAdmin";
export type * from "./catalogue/session";
export type * from "./catalogue/student";
export type * from "./catalogue/teacher";
export type * from "./catalogue/teacherAuthoring";
export type * from "./catalogue/teacherFormats";
export type * from "./catalogue/teacherImports";
export type * from "./catalogue/teacherLibrary";
export type * from "./catalogue/teacherRecords";
export type * from "./catalogue/teacherResults";
export type * from "./catalogue/teacherRoster";
export type * from "./catalogue/workspace";
export {
  readAttemptRecord,
  readAttemptView,
  readReceipt,
  readSaveAck,
  readSubmitOutcome,
} from "./catalogue/attemptReaders";
export type { ApiNames, ApiSlice, MediaSlice, SliceOf, WorkspaceSlice } from "./slice";
