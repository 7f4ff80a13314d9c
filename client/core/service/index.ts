export { DEFAULT_TIMEOUT_MS, type AppInfo, type ServiceConfig, type TokenSource } from "./config";
export { createUploader, type Uploader, type UploadGrant, type UploadTarget } from "./uploader";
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
