import type { GalleryUploadPurpose } from "../../core/service/catalogue/gallery";
import type { ClassLevel } from "../../core/service/catalogue/records";
import type { DemoWorld } from "../world/world";

export type DemoVideoLink = {
  provider: "youtube" | "vimeo";
  videoId: string;
  privacyHash: string | null;
};

// An uploaded video: its bytes are in the demo's storage, which signs its addresses.
export interface DemoStoredFile {
  objectKey: string;
  contentType: string;
  // How long an address handed out for it lives; the first one may be made short on purpose.
  addressSeconds: number;
  firstAddressSeconds: number | null;
}

// One video of the school's gallery, as teachers curate it: a draft until published, shown to a
// class level, or only to the listed classrooms when there are any.
export interface DemoGalleryItem {
  id: string;
  title: string;
  description: string | null;
  classLevel: ClassLevel;
  subjectCode: string | null;
  chapterKey: string | null;
  durationSeconds: number | null;
  audienceClassroomIds: string[];
  source: "youtube" | "vimeo" | "upload";
  link: DemoVideoLink | null;
  file: DemoStoredFile | null;
  visibility: "draft" | "published";
  publishedAt: string | null;
  // A data: image drawn for the demo, or a stored thumbnail's object key.
  thumbnail: { dataUrl: string } | { objectKey: string } | null;
  revision: number;
  createdAt: string;
  updatedAt: string;
  createdByMembershipId: string;
}

export interface DemoViewing {
  itemId: string;
  membershipId: string;
  positionSeconds: number;
  completed: boolean;
  updatedAt: string;
}

// An upload a teacher was granted for the gallery: only its own school may use it, for its purpose.
export interface GalleryUpload {
  uploadKey: string;
  purpose: GalleryUploadPurpose;
  membershipId: string;
  schoolId: string;
}

export interface DemoVideos {
  items: DemoGalleryItem[];
  viewings: DemoViewing[];
  // How many file addresses each viewer was handed per item, for the short first address.
  addressesHanded: Record<string, number>;
  uploads: Map<string, GalleryUpload>;
}

/** The school's gallery and its students' viewings; the world seeds them on first use. */
export function videosArea(world: DemoWorld): DemoVideos {
  return world.area("videos", () => ({
    items: [],
    viewings: [],
    addressesHanded: {},
    uploads: new Map(),
  }));
}

export function viewingOf(
  area: DemoVideos,
  itemId: string,
  membershipId: string,
): DemoViewing | undefined {
  return area.viewings.find((v) => v.itemId === itemId && v.membershipId === membershipId);
}

export function totalsOf(area: DemoVideos, itemId: string): { started: number; completed: number } {
  const viewings = area.viewings.filter((v) => v.itemId === itemId);
  return {
    started: viewings.filter((v) => v.positionSeconds > 0 || v.completed).length,
    completed: viewings.filter((v) => v.completed).length,
  };
}

// Completion is for good: an ended report, 90 percent of a known length, or the last 10 seconds.
export function isCompletion(position: number, ended: boolean, duration: number | null): boolean {
  if (ended) return true;
  if (duration === null || duration <= 0) return false;
  return position >= 0.9 * duration || position >= duration - 10;
}
