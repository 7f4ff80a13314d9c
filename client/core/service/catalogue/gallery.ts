import {
  str,
  filled,
  num,
  bool,
  oneOf,
  nullable,
  optional,
  list,
  record,
  variant,
  required,
} from "../shape";
import { classLevelShape, uploadGrantShape } from "./records";
import { member, read } from "../mapping";
import { op } from "../operation";
import type { ClassLevel, Id, IsoTime, UploadGrant, UploadRequest } from "./records";

export type GalleryVisibility = "draft" | "published";

export type Playback =
  | { kind: "embed"; provider: "youtube" | "vimeo"; embedUrl: string; canonicalUrl: string }
  | { kind: "file"; url: string; expiresAt: IsoTime; contentType: string };

export interface GalleryItem {
  id: Id;
  title: string;
  description: string | null;
  classLevel: ClassLevel;
  subjectCode?: string | null;
  chapterKey: string | null;
  durationSeconds: number | null;
  audienceClassroomIds?: Id[];
  source: "youtube" | "vimeo" | "upload";
  visibility?: GalleryVisibility;
  publishedAt?: IsoTime | null;
  thumbnail: { url: string; expiresAt?: IsoTime } | null;
  playback: Playback | null;
  progress: { positionSeconds: number; completed: boolean } | null;
  totals?: { started: number; completed: number };
  revision?: number;
  createdAt?: IsoTime;
  updatedAt?: IsoTime;
}

export interface GalleryFilter {
  classLevel?: ClassLevel | null;
  visibility?: GalleryVisibility | null;
}

export type GalleryVideo =
  { source: "link"; url: string } | { source: "upload"; uploadKey: string };

export interface NewGalleryItem {
  title: string;
  description: string | null;
  classLevel: ClassLevel;
  subjectCode: string | null;
  chapterKey: string | null;
  durationSeconds: number | null;
  audienceClassroomIds: Id[];
  video: GalleryVideo;
  thumbnailUploadKey: string | null;
}

export interface GalleryItemUpdate {
  title: string;
  description: string | null;
  classLevel: ClassLevel;
  subjectCode: string | null;
  durationSeconds: number | null;
  chapterKey: string | null;
  audienceClassroomIds: Id[];
  video?: GalleryVideo;
  thumbnailUploadKey?: string;
  expectedRevision: number;
}

export type GalleryUploadPurpose = "video" | "thumbnail";

export interface GalleryUploadRequest extends UploadRequest {
  purpose: GalleryUploadPurpose;
}

/** What each upload purpose accepts. */
export const GALLERY_UPLOAD_LIMITS: Readonly<
  Record<GalleryUploadPurpose, { types: readonly string[]; maxBytes: number }>
> = {
  video: { types: ["video/mp4", "video/webm"], maxBytes: 524288000 },
  thumbnail: { types: ["image/png", "image/jpeg", "image/webp"], maxBytes: 1048576 },
};

export const GALLERY_TITLE_MAX = 120;
export const GALLERY_DESCRIPTION_MAX = 2000;
export const GALLERY_AUDIENCE_MAX = 50;

export interface ViewingProgress {
  positionSeconds: number;
  ended: boolean;
}

// How each answer is read.
export const galleryItemShape = record<GalleryItem>({
  // Without its id an item can be neither opened nor changed.
  id: required(filled),
  title: str,
  description: nullable(str),
  classLevel: classLevelShape,
  subjectCode: optional(nullable(str)),
  chapterKey: nullable(str),
  durationSeconds: nullable(num),
  audienceClassroomIds: optional(list(str)),
  source: oneOf("youtube", "vimeo", "upload"),
  visibility: optional(oneOf("draft", "published")),
  publishedAt: optional(nullable(str)),
  thumbnail: nullable(
    record<NonNullable<GalleryItem["thumbnail"]>>({
      url: str,
      expiresAt: optional(str),
    }),
  ),
  playback: nullable(
    variant<Playback, "kind">("kind", {
      embed: record({
        kind: oneOf("embed"),
        provider: oneOf("youtube", "vimeo"),
        embedUrl: str,
        canonicalUrl: str,
      }),
      file: record({ kind: oneOf("file"), url: str, expiresAt: str, contentType: str }),
    }),
  ),
  progress: nullable(
    record<NonNullable<GalleryItem["progress"]>>({
      positionSeconds: num,
      completed: bool,
    }),
  ),
  totals: optional(
    record<NonNullable<GalleryItem["totals"]>>({
      started: num,
      completed: num,
    }),
  ),
  revision: optional(num),
  createdAt: optional(str),
  updatedAt: optional(str),
});

// The school's video gallery.
export const gallery = {
  grantUpload: op<(schoolId: Id, request: GalleryUploadRequest) => UploadGrant>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/gallery/uploads",
    args: ["schoolId", "request"],
    body: { from: "request", members: ["purpose", "contentType", "contentLength"] },
    value: read(uploadGrantShape),
  }),
  list: op<(schoolId: Id, filter?: GalleryFilter | null) => GalleryItem[]>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/gallery/items",
    args: ["schoolId", "filter"],
    query: { from: "filter", members: ["classLevel", "visibility"] },
    value: member("items", list(galleryItemShape)),
  }),
  get: op<(schoolId: Id, itemId: Id) => GalleryItem>({
    method: "GET",
    path: "/api/v1/schools/{schoolId}/gallery/items/{itemId}",
    args: ["schoolId", "itemId"],
    value: read(galleryItemShape),
  }),
  create: op<(schoolId: Id, request: NewGalleryItem) => GalleryItem>({
    method: "POST",
    path: "/api/v1/schools/{schoolId}/gallery/items",
    args: ["schoolId", "request"],
    body: "request",
    value: read(galleryItemShape),
  }),
  update: op<(schoolId: Id, itemId: Id, request: GalleryItemUpdate) => GalleryItem>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/gallery/items/{itemId}",
    args: ["schoolId", "itemId", "request"],
    body: "request",
    value: read(galleryItemShape),
  }),
  remove: op<(schoolId: Id, itemId: Id, expectedRevision: number) => void>({
    method: "DELETE",
    path: "/api/v1/schools/{schoolId}/gallery/items/{itemId}",
    args: ["schoolId", "itemId", "expectedRevision"],
    query: ["expectedRevision"],
    value: "none",
  }),
  setVisibility: op<
    (
      schoolId: Id,
      itemId: Id,
      visibility: GalleryVisibility,
      expectedRevision: number,
    ) => GalleryItem
  >({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/gallery/items/{itemId}/visibility",
    args: ["schoolId", "itemId", "visibility", "expectedRevision"],
    body: ["visibility", "expectedRevision"],
    value: read(galleryItemShape),
  }),
  saveProgress: op<(schoolId: Id, itemId: Id, request: ViewingProgress) => GalleryItem>({
    method: "PUT",
    path: "/api/v1/schools/{schoolId}/gallery/items/{itemId}/progress",
    args: ["schoolId", "itemId", "request"],
    body: "request",
    value: read(galleryItemShape),
  }),
};
