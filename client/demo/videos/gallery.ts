import {
  GALLERY_AUDIENCE_MAX,
  GALLERY_DESCRIPTION_MAX,
  GALLERY_TITLE_MAX,
  GALLERY_UPLOAD_LIMITS,
  type GalleryUploadPurpose,
} from "../../core/service/catalogue/gallery";
import { recogniseVideoLink } from "../../shared/videoLinks";
import { isRecord, json, noContent, refusal, type DemoReply } from "../http";
import { demoStorage, type StoredFile } from "../storage/storage";
import { isStaff, memberOf, type RouteContext } from "../routes/route";
import { view } from "./operations";
import { videosArea, type DemoGalleryItem } from "./state";
import { expectedRevisionIn, expectedRevisionOf, revisionRefusal } from "../revision";

type Purpose = GalleryUploadPurpose;

// The service checks every uploaded video before it can be shown: a second for each 4 MiB.
const CHECK_BYTES_PER_SECOND = 4 * 1024 * 1024;
const DURATION_MAX = 21600;

export function grantUpload(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const body = isRecord(ctx.body) ? ctx.body : {};
  const purpose = body.purpose;
  if (purpose !== "video" && purpose !== "thumbnail")
    return refusal(400, "VALIDATION_FAILED", ["purpose"]);
  const limits = GALLERY_UPLOAD_LIMITS[purpose];
  const type = typeof body.contentType === "string" ? body.contentType : "";
  if (!(limits.types as readonly string[]).includes(type))
    return refusal(415, "UNSUPPORTED_MEDIA_TYPE", ["contentType"]);
  const length = body.contentLength;
  if (!Number.isInteger(length) || (length as number) <= 0)
    return refusal(400, "VALIDATION_FAILED", ["contentLength"]);
  if ((length as number) > limits.maxBytes)
    return refusal(413, "PAYLOAD_TOO_LARGE", ["contentLength"]);
  const grant = demoStorage(ctx.world).grant(ctx.origin, {
    folder: `gallery/${member.schoolId}`,
    contentType: type,
    contentLength: length as number,
  });
  videosArea(ctx.world).uploads.set(grant.uploadKey, {
    uploadKey: grant.uploadKey,
    purpose,
    membershipId: member.membershipId,
    schoolId: member.schoolId,
  });
  return json(201, grant);
}

type Received = { ok: true; file: StoredFile } | { ok: false; reply: DemoReply };

// A key names a file only when this school granted it for that purpose and its bytes arrived; a
// video is usable once its check is over.
function receivedFile(ctx: RouteContext, key: unknown, purpose: Purpose, field: string): Received {
  const member = memberOf(ctx);
  const grant = typeof key === "string" ? videosArea(ctx.world).uploads.get(key) : undefined;
  const file = grant ? demoStorage(ctx.world).received(grant.uploadKey) : null;
  if (!grant || grant.purpose !== purpose || grant.schoolId !== member.schoolId || !file)
    return { ok: false, reply: refusal(400, "VALIDATION_FAILED", [field]) };
  const checkedAt =
    Date.parse(file.storedAt) + Math.floor(file.bytes.length / CHECK_BYTES_PER_SECOND) * 1000;
  if (purpose === "video" && ctx.world.now() < checkedAt)
    return { ok: false, reply: refusal(409, "ASSET_UNAVAILABLE", [field]) };
  return { ok: true, file };
}

interface Details {
  title: string;
  description: string | null;
  classLevel: 11 | 12;
  subjectCode: string | null;
  chapterKey: string | null;
  durationSeconds: number | null;
  audienceClassroomIds: string[];
}

function readDetails(ctx: RouteContext, body: Record<string, unknown>): Details | string[] {
  const bad: string[] = [];
  const title = typeof body.title === "string" ? body.title.trim() : "";
  if (title.length < 1 || title.length > GALLERY_TITLE_MAX) bad.push("title");
  const rawDescription = body.description;
  const description =
    typeof rawDescription === "string" && rawDescription.trim() !== ""
      ? rawDescription.trim()
      : null;
  if (
    (rawDescription !== null &&
      rawDescription !== undefined &&
      typeof rawDescription !== "string") ||
    (description !== null && description.length > GALLERY_DESCRIPTION_MAX)
  )
    bad.push("description");
  const level = body.classLevel;
  if (level !== 11 && level !== 12) bad.push("classLevel");
  const prefix = level === 11 ? "xi-c" : "xii-c";
  const chapterKey = body.chapterKey ?? null;
  if (chapterKey !== null && (typeof chapterKey !== "string" || !chapterKey.startsWith(prefix)))
    bad.push("chapterKey");
  const subjectCode = body.subjectCode ?? null;
  if (subjectCode !== null && typeof subjectCode !== "string") bad.push("subjectCode");
  const duration = body.durationSeconds ?? null;
  if (
    duration !== null &&
    (!Number.isInteger(duration) || (duration as number) < 1 || (duration as number) > DURATION_MAX)
  )
    bad.push("durationSeconds");
  const audience = body.audienceClassroomIds ?? [];
  const classrooms = ctx.world.data.classrooms;
  if (
    !Array.isArray(audience) ||
    audience.length > GALLERY_AUDIENCE_MAX ||
    new Set(audience).size !== audience.length ||
    !audience.every((id) => classrooms.some((c) => c.id === id && c.standard === level))
  )
    bad.push("audienceClassroomIds");
  if (bad.length > 0) return bad;
  return {
    title,
    description,
    classLevel: level as 11 | 12,
    subjectCode: subjectCode as string | null,
    chapterKey: chapterKey as string | null,
    durationSeconds: duration as number | null,
    audienceClassroomIds: [...(audience as string[])],
  };
}

type VideoChoice =
  | { source: "youtube" | "vimeo"; link: NonNullable<DemoGalleryItem["link"]> }
  | { source: "upload"; file: StoredFile };

function readVideo(ctx: RouteContext, video: unknown): VideoChoice | DemoReply {
  if (!isRecord(video)) return refusal(400, "VALIDATION_FAILED", ["video"]);
  if (video.source === "link") {
    const recognised = recogniseVideoLink(typeof video.url === "string" ? video.url : "");
    if (!recognised.ok) return refusal(422, "VIDEO_LINK_UNSUPPORTED", ["video.url"]);
    const { provider, videoId, privacyHash } = recognised.link;
    return { source: provider, link: { provider, videoId, privacyHash } };
  }
  if (video.source === "upload") {
    const received = receivedFile(ctx, video.uploadKey, "video", "video.uploadKey");
    return received.ok ? { source: "upload", file: received.file } : received.reply;
  }
  return refusal(400, "VALIDATION_FAILED", ["video.source"]);
}

function isReply(value: unknown): value is DemoReply {
  return isRecord(value) && typeof value.status === "number";
}

function applyVideo(item: DemoGalleryItem, video: VideoChoice): void {
  item.source = video.source;
  if (video.source === "upload") {
    item.link = null;
    item.file = {
      objectKey: video.file.key,
      contentType: video.file.contentType,
      addressSeconds: 900,
      firstAddressSeconds: null,
    };
  } else {
    item.link = video.link;
    item.file = null;
  }
}

function staffItem(ctx: RouteContext): DemoGalleryItem | DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const item = videosArea(ctx.world).items.find((i) => i.id === ctx.params.itemId);
  return item ?? refusal(404, "NOT_FOUND");
}

export function create(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  if (!isStaff(member)) return refusal(403, "PERMISSION_DENIED");
  const body = isRecord(ctx.body) ? ctx.body : {};
  const details = readDetails(ctx, body);
  if (Array.isArray(details)) return refusal(400, "VALIDATION_FAILED", details);
  const video = readVideo(ctx, body.video);
  if (isReply(video)) return video;
  let thumbnail: DemoGalleryItem["thumbnail"] = null;
  if (body.thumbnailUploadKey !== null && body.thumbnailUploadKey !== undefined) {
    const received = receivedFile(ctx, body.thumbnailUploadKey, "thumbnail", "thumbnailUploadKey");
    if (!received.ok) return received.reply;
    thumbnail = { objectKey: received.file.key };
  }
  const now = ctx.world.iso();
  const item: DemoGalleryItem = {
    id: ctx.world.newId("vid"),
    ...details,
    source: "youtube",
    link: null,
    file: null,
    visibility: "draft",
    publishedAt: null,
    thumbnail,
    revision: 1,
    createdAt: now,
    updatedAt: now,
    createdByMembershipId: member.membershipId,
  };
  applyVideo(item, video);
  videosArea(ctx.world).items.push(item);
  return json(201, view(ctx, member, item, null));
}

function touch(ctx: RouteContext, item: DemoGalleryItem): void {
  item.revision += 1;
  item.updatedAt = ctx.world.iso();
}

export function update(ctx: RouteContext): DemoReply {
  const item = staffItem(ctx);
  if (isReply(item)) return item;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const conflict = revisionRefusal(expectedRevisionOf(body), item.revision);
  if (conflict) return conflict;
  const details = readDetails(ctx, body);
  if (Array.isArray(details)) return refusal(400, "VALIDATION_FAILED", details);
  const video = body.video === undefined ? null : readVideo(ctx, body.video);
  if (isReply(video)) return video;
  let thumbnail = item.thumbnail;
  if (body.thumbnailUploadKey !== undefined && body.thumbnailUploadKey !== null) {
    const received = receivedFile(ctx, body.thumbnailUploadKey, "thumbnail", "thumbnailUploadKey");
    if (!received.ok) return received.reply;
    thumbnail = { objectKey: received.file.key };
  }
  Object.assign(item, details, { thumbnail });
  if (video) applyVideo(item, video);
  touch(ctx, item);
  return json(200, view(ctx, memberOf(ctx), item, null));
}

export function setVisibility(ctx: RouteContext): DemoReply {
  const item = staffItem(ctx);
  if (isReply(item)) return item;
  const body = isRecord(ctx.body) ? ctx.body : {};
  const conflict = revisionRefusal(expectedRevisionOf(body), item.revision);
  if (conflict) return conflict;
  const visibility = body.visibility;
  if (visibility !== "draft" && visibility !== "published")
    return refusal(400, "VALIDATION_FAILED", ["visibility"]);
  if (item.visibility !== visibility) {
    item.visibility = visibility;
    item.publishedAt = visibility === "published" ? ctx.world.iso() : null;
    touch(ctx, item);
  }
  return json(200, view(ctx, memberOf(ctx), item, null));
}

export function remove(ctx: RouteContext): DemoReply {
  const item = staffItem(ctx);
  if (isReply(item)) return item;
  const conflict = revisionRefusal(expectedRevisionIn(ctx.query), item.revision);
  if (conflict) return conflict;
  const area = videosArea(ctx.world);
  area.items = area.items.filter((i) => i !== item);
  // The class totals go with the video.
  area.viewings = area.viewings.filter((v) => v.itemId !== item.id);
  return noContent();
}
