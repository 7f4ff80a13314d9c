import type { GalleryItem, Playback } from "../../core/service/catalogue/gallery";
import { recogniseVideoLink, VIMEO_SITE, YOUTUBE_WATCH } from "../../shared/videoLinks";
import { isRecord, json, refusal, type DemoReply } from "../http";
import { demoStorage } from "../storage/storage";
import { memberOf, studentOnly, type RouteContext } from "../routes/route";
import type { DemoMembership } from "../world/types";
import type { DemoWorld } from "../world/world";
import {
  isCompletion,
  totalsOf,
  videosArea,
  viewingOf,
  type DemoGalleryItem,
  type DemoVideos,
} from "./state";

const MAX_POSITION = 21600;

function levelsOf(world: DemoWorld, member: DemoMembership): Set<number> {
  return new Set(
    world.data.classrooms.filter((c) => member.classroomIds.includes(c.id)).map((c) => c.standard),
  );
}

// Students see published videos of their level meant for the whole level or one of their
// classes; staff see the whole gallery.
function canSee(world: DemoWorld, member: DemoMembership, item: DemoGalleryItem): boolean {
  if (member.role !== "student") return true;
  if (item.visibility !== "published" || !levelsOf(world, member).has(item.classLevel))
    return false;
  return (
    item.audienceClassroomIds.length === 0 ||
    item.audienceClassroomIds.some((id) => member.classroomIds.includes(id))
  );
}

function linkAddresses(item: DemoGalleryItem): { canonicalUrl: string; embedUrl: string } | null {
  const link = item.link;
  if (!link) return null;
  const page =
    link.provider === "youtube"
      ? `${YOUTUBE_WATCH}?v=${link.videoId}`
      : `${VIMEO_SITE}${link.videoId}${link.privacyHash ? `/${link.privacyHash}` : ""}`;
  const recognised = recogniseVideoLink(page);
  return recognised.ok
    ? { canonicalUrl: recognised.link.canonicalUrl, embedUrl: recognised.link.embedUrl }
    : null;
}

function playbackOf(
  ctx: RouteContext,
  area: DemoVideos,
  item: DemoGalleryItem,
  membershipId: string,
): Playback | null {
  if (item.link) {
    const addresses = linkAddresses(item);
    return addresses ? { kind: "embed", provider: item.link.provider, ...addresses } : null;
  }
  if (!item.file) return null;
  const slot = `${item.id}/${membershipId}`;
  const handed = area.addressesHanded[slot] ?? 0;
  area.addressesHanded[slot] = handed + 1;
  const seconds =
    handed === 0 && item.file.firstAddressSeconds !== null
      ? item.file.firstAddressSeconds
      : item.file.addressSeconds;
  const signed = demoStorage(ctx.world).address(ctx.origin, item.file.objectKey, seconds);
  return { kind: "file", ...signed, contentType: item.file.contentType };
}

function thumbnailOf(ctx: RouteContext, item: DemoGalleryItem): GalleryItem["thumbnail"] {
  if (!item.thumbnail) return null;
  if ("dataUrl" in item.thumbnail) return { url: item.thumbnail.dataUrl };
  return demoStorage(ctx.world).address(ctx.origin, item.thumbnail.objectKey, 900);
}

/** An item as the caller may see it: totals, audience and revision for staff only. */
export function view(
  ctx: RouteContext,
  member: DemoMembership,
  item: DemoGalleryItem,
  playback: Playback | null,
): GalleryItem {
  const area = videosArea(ctx.world);
  const viewing = viewingOf(area, item.id, member.membershipId);
  const record: GalleryItem = {
    id: item.id,
    title: item.title,
    description: item.description,
    classLevel: item.classLevel,
    chapterKey: item.chapterKey,
    durationSeconds: item.durationSeconds,
    source: item.source,
    thumbnail: thumbnailOf(ctx, item),
    playback,
    progress: viewing
      ? { positionSeconds: viewing.positionSeconds, completed: viewing.completed }
      : null,
  };
  if (member.role === "student") return record;
  return {
    ...record,
    subjectCode: item.subjectCode,
    audienceClassroomIds: [...item.audienceClassroomIds],
    visibility: item.visibility,
    publishedAt: item.publishedAt,
    totals: totalsOf(area, item.id),
    revision: item.revision,
    createdAt: item.createdAt,
    updatedAt: item.updatedAt,
  };
}

export function list(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  const area = videosArea(ctx.world);
  const level = ctx.query.get("classLevel");
  const visibility = member.role === "student" ? null : ctx.query.get("visibility");
  const items = area.items
    .filter((item) => canSee(ctx.world, member, item))
    .filter((item) => level === null || String(item.classLevel) === level)
    .filter((item) => visibility === null || item.visibility === visibility)
    .sort((a, b) => (b.publishedAt ?? b.createdAt).localeCompare(a.publishedAt ?? a.createdAt))
    .map((item) => view(ctx, member, item, null));
  return json(200, { items });
}

function itemFor(ctx: RouteContext, member: DemoMembership): DemoGalleryItem | null {
  const item = videosArea(ctx.world).items.find((i) => i.id === ctx.params.itemId);
  return item && canSee(ctx.world, member, item) ? item : null;
}

export function get(ctx: RouteContext): DemoReply {
  const member = memberOf(ctx);
  const item = itemFor(ctx, member);
  if (!item) return refusal(404, "NOT_FOUND");
  const playback = playbackOf(ctx, videosArea(ctx.world), item, member.membershipId);
  return json(200, view(ctx, member, item, playback));
}

export const saveProgress = studentOnly((ctx, _id, member) => {
  const item = itemFor(ctx, member);
  if (!item) return refusal(404, "NOT_FOUND");
  const body = ctx.body;
  const position = isRecord(body) ? body.positionSeconds : undefined;
  const ended = isRecord(body) ? body.ended : undefined;
  const bad: string[] = [];
  if (
    !Number.isInteger(position) ||
    (position as number) < 0 ||
    (position as number) > MAX_POSITION
  )
    bad.push("positionSeconds");
  if (typeof ended !== "boolean") bad.push("ended");
  if (bad.length > 0) return refusal(400, "VALIDATION_FAILED", bad);
  const area = videosArea(ctx.world);
  const duration = item.durationSeconds;
  const kept = duration !== null ? Math.min(position as number, duration) : (position as number);
  let viewing = viewingOf(area, item.id, member.membershipId);
  if (!viewing) {
    viewing = {
      itemId: item.id,
      membershipId: member.membershipId,
      positionSeconds: 0,
      completed: false,
      updatedAt: ctx.world.iso(),
    };
    area.viewings.push(viewing);
  }
  viewing.positionSeconds = kept;
  viewing.completed = viewing.completed || isCompletion(kept, ended as boolean, duration);
  viewing.updatedAt = ctx.world.iso();
  return json(200, view(ctx, member, item, null));
});
