// Upload grants: where a file goes and how.

import { str, num, dict, record, required } from "../../shape";
import type { UploadGrant, UploadTarget } from "../../uploader";

export type { UploadGrant, UploadTarget };

export interface UploadRequest {
  contentType: string;
  contentLength: number;
}

export const uploadTargetShape = record<UploadTarget>({
  url: str,
  method: str,
  headers: dict(str),
  expiresInSeconds: num,
});

export const uploadGrantShape = record<UploadGrant>({
  uploadKey: required(str),
  upload: uploadTargetShape,
});
