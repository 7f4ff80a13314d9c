import {
  GALLERY_AUDIENCE_MAX as AUDIENCE_MAX,
  GALLERY_DESCRIPTION_MAX as DESCRIPTION_MAX,
  GALLERY_TITLE_MAX as TITLE_MAX,
  GALLERY_UPLOAD_LIMITS as UPLOAD_LIMITS,
  type GalleryUploadPurpose as UploadPurpose,
} from "../../core/service/catalogue/gallery";
import type {
  GalleryItem,
  GalleryItemUpdate,
  GalleryVideo,
} from "../../core/service/catalogue/gallery";
import type { MediaSlice } from "../../core/service";
import type { ClassLevel, Classroom } from "../../core/service/catalogue/records";
import type { UploadGrant, UploadProgressListener } from "../../core/service/uploader";
import { fail, ok, type Result } from "../../core/result";
import {
  recogniseVideoLink,
  type VideoLinkProblem,
  type VideoProvider,
} from "../../shared/videoLinks";

export { AUDIENCE_MAX, DESCRIPTION_MAX, TITLE_MAX, UPLOAD_LIMITS, type UploadPurpose };

export type FileCheck = "UNSUPPORTED_MEDIA_TYPE" | "VALIDATION_FAILED" | "PAYLOAD_TOO_LARGE";

/** The local check, in order: type, then empty, then size. */
export function checkFile(
  file: { type: string; size: number },
  purpose: UploadPurpose,
): FileCheck | null {
  const limits = UPLOAD_LIMITS[purpose];
  if (!limits.types.includes(file.type)) return "UNSUPPORTED_MEDIA_TYPE";
  if (file.size === 0) return "VALIDATION_FAILED";
  if (file.size > limits.maxBytes) return "PAYLOAD_TOO_LARGE";
  return null;
}

const FILE_STATUS: Record<FileCheck, number> = {
  UNSUPPORTED_MEDIA_TYPE: 415,
  VALIDATION_FAILED: 400,
  PAYLOAD_TOO_LARGE: 413,
};

export interface GalleryForm {
  title: string;
  description: string;
  classLevel: ClassLevel;
  chapterKey: string | null;
  audienceClassroomIds: string[];
  source: "link" | "upload";
  url: string;
  videoFile: File | null;
  thumbnailFile: File | null;
}

/** The classrooms an audience can name: this year's, when the school says which year that is. */
export function currentClassrooms(
  classrooms: readonly Classroom[],
  currentYearId: string | null,
): Classroom[] {
  return currentYearId === null
    ? [...classrooms]
    : classrooms.filter((c) => c.academicYearId === currentYearId);
}

export function newForm(classrooms: readonly Classroom[]): GalleryForm {
  return {
    title: "",
    description: "",
    classLevel: classrooms[0]?.standard ?? 12,
    chapterKey: null,
    audienceClassroomIds: [],
    source: "link",
    url: "",
    videoFile: null,
    thumbnailFile: null,
  };
}

export function formFromItem(item: GalleryItem): GalleryForm {
  return {
    title: item.title,
    description: item.description ?? "",
    classLevel: item.classLevel,
    chapterKey: item.chapterKey,
    audienceClassroomIds: [...(item.audienceClassroomIds ?? [])],
    source: item.source === "upload" ? "upload" : "link",
    url: item.playback?.kind === "embed" ? item.playback.canonicalUrl : "",
    videoFile: null,
    thumbnailFile: null,
  };
}

/** A new level brings its own chapters and classrooms: the old choices go. */
export function withLevel(form: GalleryForm, classLevel: ClassLevel): GalleryForm {
  if (form.classLevel === classLevel) return form;
  return { ...form, classLevel, chapterKey: null, audienceClassroomIds: [] };
}

export type LinkCheck =
  | { kind: "empty" }
  | { kind: "ok"; provider: VideoProvider }
  | { kind: "problem"; problem: VideoLinkProblem };

export function linkCheck(text: string): LinkCheck {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  const recognised = recogniseVideoLink(trimmed);
  return recognised.ok
    ? { kind: "ok", provider: recognised.link.provider }
    : { kind: "problem", problem: recognised.problem };
}

export type FormProblem = "title" | "description" | "audience" | "link" | "file" | "thumbnail";

/** What keeps the form from saving; `editing` is the item being edited, if any. */
export function formProblems(form: GalleryForm, editing: GalleryItem | null): FormProblem[] {
  const problems: FormProblem[] = [];
  const title = form.title.trim();
  if (title.length === 0 || title.length > TITLE_MAX) problems.push("title");
  if (form.description.length > DESCRIPTION_MAX) problems.push("description");
  if (form.audienceClassroomIds.length > AUDIENCE_MAX) problems.push("audience");
  if (form.source === "link" && linkCheck(form.url).kind !== "ok") problems.push("link");
  if (form.source === "upload") {
    const keepsCurrent = editing?.source === "upload" && form.videoFile === null;
    if (!keepsCurrent && (form.videoFile === null || checkFile(form.videoFile, "video") !== null))
      problems.push("file");
  }
  if (form.thumbnailFile !== null && checkFile(form.thumbnailFile, "thumbnail") !== null)
    problems.push("thumbnail");
  return problems;
}

/** A file already in storage under its key, usable until the grant runs out. */
export interface SentFile {
  file: Blob;
  uploadKey: string;
  expiresAt: number;
}

/** Keys of files sent by earlier save attempts of this editor, by purpose. */
export type SentFiles = Partial<Record<UploadPurpose, SentFile>>;

export interface SaveDeps {
  schoolId: string;
  media: MediaSlice<{ gallery: "grantUpload" | "create" | "update" }>;
  put(grant: UploadGrant, file: Blob, onProgress?: UploadProgressListener): Promise<Result<void>>;
  /** False once the screen has gone: nothing more is sent. */
  isActive(): boolean;
  now(): number;
  onUploadProgress?(percent: number): void;
}

// A key this close to running out is not worth a create that may still be checking it.
const KEY_MARGIN_MS = 60_000;

/** Uploads one file for a purpose: local checks, a grant, then the bytes by the uploader. */
export async function uploadFor(
  deps: SaveDeps,
  purpose: UploadPurpose,
  file: File,
  onProgress?: UploadProgressListener,
): Promise<Result<SentFile>> {
  if (!deps.isActive()) return fail(null, null);
  const problem = checkFile(file, purpose);
  if (problem) return fail(problem, FILE_STATUS[problem]);
  const startedAt = deps.now();
  const granted = await deps.media.gallery.grantUpload(deps.schoolId, {
    purpose,
    contentType: file.type,
    contentLength: file.size,
  });
  if (!granted.ok) return granted;
  if (!deps.isActive()) return fail(null, null);
  const sent = await deps.put(granted.value, file, onProgress);
  if (!sent.ok) return sent;
  return ok({
    file,
    uploadKey: granted.value.uploadKey,
    expiresAt: startedAt + granted.value.upload.expiresInSeconds * 1000,
  });
}

function reusable(sent: SentFile | undefined, file: File, now: number): SentFile | null {
  return sent && sent.file === file && now < sent.expiresAt - KEY_MARGIN_MS ? sent : null;
}

export interface SaveOutcome {
  result: Result<GalleryItem>;
  /** What the next attempt may reuse. */
  sent: SentFiles;
}

/**
 * Saves the form: uploads what is not yet in storage, then creates or updates the item. A file
 * sent by an earlier attempt is reused while it is still the chosen file and its key is live; the
 * keys survive a failed upload of the other file and a create or update refused because storage
 * is still checking the file, and go after any other refusal of the item.
 */
export async function saveGallery(
  deps: SaveDeps,
  form: GalleryForm,
  editing: GalleryItem | null,
  previous: SentFiles,
): Promise<SaveOutcome> {
  const sent: SentFiles = {};
  let videoKey: string | null = null;
  let thumbnailKey: string | null = null;

  if (form.source === "upload" && form.videoFile !== null) {
    const kept = reusable(previous.video, form.videoFile, deps.now());
    if (kept) sent.video = kept;
    else {
      deps.onUploadProgress?.(0);
      const uploaded = await uploadFor(deps, "video", form.videoFile, (fraction) =>
        deps.onUploadProgress?.(Math.round(fraction * 100)),
      );
      if (!uploaded.ok) return { result: uploaded, sent };
      sent.video = uploaded.value;
    }
    videoKey = sent.video.uploadKey;
  }
  if (form.thumbnailFile !== null) {
    const kept = reusable(previous.thumbnail, form.thumbnailFile, deps.now());
    if (kept) sent.thumbnail = kept;
    else {
      const uploaded = await uploadFor(deps, "thumbnail", form.thumbnailFile);
      if (!uploaded.ok) return { result: uploaded, sent };
      sent.thumbnail = uploaded.value;
    }
    thumbnailKey = sent.thumbnail.uploadKey;
  }
  if (!deps.isActive()) return { result: fail(null, null), sent };

  const url = form.url.trim();
  const description = form.description.trim() === "" ? null : form.description.trim();
  const linkVideo: GalleryVideo = { source: "link", url };
  let result: Result<GalleryItem>;
  if (editing === null) {
    result = await deps.media.gallery.create(deps.schoolId, {
      title: form.title.trim(),
      description,
      classLevel: form.classLevel,
      subjectCode: null,
      chapterKey: form.chapterKey,
      durationSeconds: null,
      audienceClassroomIds: [...form.audienceClassroomIds],
      video: videoKey !== null ? { source: "upload", uploadKey: videoKey } : linkVideo,
      thumbnailUploadKey: thumbnailKey,
    });
  } else {
    const request: GalleryItemUpdate = {
      title: form.title.trim(),
      description,
      classLevel: form.classLevel,
      subjectCode: editing.subjectCode ?? null,
      durationSeconds: editing.durationSeconds,
      chapterKey: form.chapterKey,
      audienceClassroomIds: [...form.audienceClassroomIds],
      expectedRevision: editing.revision ?? 0,
    };
    const startLink = formFromItem(editing).url.trim();
    if (videoKey !== null) request.video = { source: "upload", uploadKey: videoKey };
    else if (form.source === "link" && (editing.source === "upload" || url !== startLink))
      request.video = linkVideo;
    if (thumbnailKey !== null) request.thumbnailUploadKey = thumbnailKey;
    result = await deps.media.gallery.update(deps.schoolId, editing.id, request);
  }
  if (result.ok || result.error.code === "ASSET_UNAVAILABLE") return { result, sent };
  return { result, sent: {} };
}
