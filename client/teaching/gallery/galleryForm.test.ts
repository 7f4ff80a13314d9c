// @vitest-environment node
import type { GalleryItem } from "../../core/service/catalogue/gallery";
import { createUploader } from "../../core/service/uploader";
import { ok } from "../../core/result";
import { DEMO_SCHOOL_ID } from "../../demo/index";
import { demoStorage } from "../../demo/storage/storage";
import { videosArea } from "../../demo/videos/state";
import { deskSetUp, valueOf } from "../../demo/testing/desk";
import {
  checkFile,
  formProblems,
  newForm,
  saveGallery,
  withLevel,
  type GalleryForm,
  type SaveDeps,
} from "./galleryForm";

const MiB = 1024 * 1024;

// A file that claims a size without holding its bytes, for the limits.
function sized(type: string, size: number): File {
  const file = new File([], "f", { type });
  Object.defineProperty(file, "size", { value: size });
  return file;
}

function bytesFile(name: string, type: string, size: number): File {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 31 + 7) & 0xff;
  return new File([bytes], name, { type });
}

describe("the local file check", () => {
  it.each<[string, string, number, "video" | "thumbnail", string | null]>([
    [
      "a QuickTime file, before its size is looked at",
      "video/quicktime",
      0,
      "video",
      "UNSUPPORTED_MEDIA_TYPE",
    ],
    ["an empty WebM", "video/webm", 0, "video", "VALIDATION_FAILED"],
    ["a 600 MB MP4", "video/mp4", 600_000_000, "video", "PAYLOAD_TOO_LARGE"],
    ["a 501 MiB MP4", "video/mp4", 501 * MiB, "video", "PAYLOAD_TOO_LARGE"],
    ["a 500 MiB MP4", "video/mp4", 500 * MiB, "video", null],
    ["a GIF thumbnail", "image/gif", 10, "thumbnail", "UNSUPPORTED_MEDIA_TYPE"],
    ["a thumbnail one byte over 1 MiB", "image/png", MiB + 1, "thumbnail", "PAYLOAD_TOO_LARGE"],
    ["a WebP thumbnail of 1 MiB", "image/webp", MiB, "thumbnail", null],
  ])("%s", (_, type, size, purpose, expected) => {
    expect(checkFile(sized(type, size), purpose)).toBe(expected);
  });
});

const LINK = "https://www.youtube.com/watch?v=Tb7qL2xWm9E";
const good = (change: Partial<GalleryForm> = {}): GalleryForm => ({
  ...newForm([]),
  title: "HTML forms",
  url: LINK,
  ...change,
});
const uploadItem = { id: "vid_1", source: "upload" } as GalleryItem;

describe("form problems", () => {
  it.each<[string, GalleryForm, GalleryItem | null, string[]]>([
    ["a good link form", good(), null, []],
    ["a blank title", good({ title: "   " }), null, ["title"]],
    ["a title of 121 characters", good({ title: "x".repeat(121) }), null, ["title"]],
    ["a description of 2000", good({ description: "x".repeat(2000) }), null, []],
    ["a description of 2001", good({ description: "x".repeat(2001) }), null, ["description"]],
    [
      "51 audience classrooms",
      good({ audienceClassroomIds: Array.from({ length: 51 }, (_, i) => `c${i}`) }),
      null,
      ["audience"],
    ],
    ["a blank link", good({ url: "  " }), null, ["link"]],
    ["another website", good({ url: "https://example.com/v/1" }), null, ["link"]],
    ["a new upload without a file", good({ source: "upload" }), null, ["file"]],
    [
      "an upload of the wrong type",
      good({ source: "upload", videoFile: sized("video/quicktime", 5) }),
      null,
      ["file"],
    ],
    ["editing an upload, no new file", good({ source: "upload" }), uploadItem, []],
    ["a GIF thumbnail", good({ thumbnailFile: sized("image/gif", 5) }), null, ["thumbnail"]],
  ])("%s", (_, form, editing, expected) => {
    expect(formProblems(form, editing)).toEqual(expected);
  });

  it("clears the chapter and classrooms when the level changes", () => {
    const form = good({
      classLevel: 12,
      chapterKey: "xii-c3-advanced-javascript",
      audienceClassroomIds: ["cls_12a"],
    });
    expect(withLevel(form, 11)).toMatchObject({
      classLevel: 11,
      chapterKey: null,
      audienceClassroomIds: [],
    });
    expect(withLevel(form, 12)).toBe(form);
  });
});

async function teacherDesk() {
  let now = Date.parse("2026-07-01T05:00:00Z");
  const desk = deskSetUp(() => now);
  await desk.as("teacher");
  const uploader = createUploader(desk.ws.fetch);
  const calls = { grants: 0, creates: 0 };
  const deps: SaveDeps = {
    schoolId: DEMO_SCHOOL_ID,
    media: {
      gallery: {
        grantUpload: (schoolId, request) => {
          calls.grants += 1;
          return desk.gallery.grantUpload(schoolId, request);
        },
        create: (schoolId, request) => {
          calls.creates += 1;
          return desk.gallery.create(schoolId, request);
        },
        update: desk.gallery.update,
      },
    },
    put: (grant, file, progress) => uploader.put(grant, file, progress),
    isActive: () => true,
    now: () => now,
  };
  // What this test stored: the sample gallery's own uploads are in storage from the start.
  videosArea(desk.ws.world);
  const seeded = new Set(
    demoStorage(desk.ws.world)
      .files()
      .map((f) => f.key),
  );
  const stored = () =>
    demoStorage(desk.ws.world)
      .files()
      .filter((f) => f.key.startsWith(`gallery/${DEMO_SCHOOL_ID}/`) && !seeded.has(f.key));
  return { desk, deps, calls, stored, later: (ms: number) => (now += ms) };
}

describe("saving against the demo gallery", () => {
  it("uploads the video and thumbnail byte for byte and creates a draft", async () => {
    const { desk, deps, stored } = await teacherDesk();
    const video = bytesFile("lab.webm", "video/webm", 4096);
    const thumb = bytesFile("lab.png", "image/png", 300);
    const { result } = await saveGallery(
      deps,
      good({ source: "upload", url: "", classLevel: 11, videoFile: video, thumbnailFile: thumb }),
      null,
      {},
    );
    const item = valueOf(result);
    expect(item).toMatchObject({ source: "upload", visibility: "draft", revision: 1 });
    const files = stored();
    expect(files.map((f) => f.contentType).sort()).toEqual(["image/png", "video/webm"]);
    const sent = files.find((f) => f.contentType === "video/webm")!;
    expect(sent.bytes).toEqual(new Uint8Array(await video.arrayBuffer()));
    const listed = valueOf(await desk.gallery.list(DEMO_SCHOOL_ID, { visibility: "draft" }));
    expect(listed.map((i) => i.id)).toContain(item.id);

    // Published, the student plays the very bytes from a signed storage address.
    valueOf(await desk.gallery.setVisibility(DEMO_SCHOOL_ID, item.id, "published", 1));
    await desk.as("student");
    const playback = valueOf(await desk.gallery.get(DEMO_SCHOOL_ID, item.id)).playback;
    expect(playback).toMatchObject({ kind: "file", contentType: "video/webm" });
    const served = await desk.ws.fetch(playback?.kind === "file" ? playback.url : "");
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(
      new Uint8Array(await video.arrayBuffer()),
    );
  });

  it("keeps the keys of sent files after ASSET_UNAVAILABLE and repeats only the create", async () => {
    const { deps, calls, stored, later } = await teacherDesk();
    // Storage checks a video for a second per 4 MiB: this one is not ready at once.
    const form = good({
      source: "upload",
      videoFile: bytesFile("talk.mp4", "video/mp4", 8 * MiB),
      thumbnailFile: bytesFile("talk.jpg", "image/jpeg", 200),
    });
    const first = await saveGallery(deps, form, null, {});
    expect(first.result.ok ? null : first.result.error.code).toBe("ASSET_UNAVAILABLE");
    expect(Object.keys(first.sent).sort()).toEqual(["thumbnail", "video"]);
    expect(stored()).toHaveLength(2);

    later(3000);
    const second = await saveGallery(deps, form, null, first.sent);
    expect(second.result.ok).toBe(true);
    expect(stored()).toHaveLength(2);
    expect({ ...calls }).toEqual({ grants: 2, creates: 2 });

    // A changed thumbnail is the one file sent again.
    const third = await saveGallery(
      deps,
      { ...form, thumbnailFile: bytesFile("other.png", "image/png", 100) },
      null,
      second.sent,
    );
    expect(third.result.ok).toBe(true);
    expect(stored()).toHaveLength(3);
  });

  it("sends a file again once its key has run out, and after another refusal", async () => {
    const { deps, calls, later } = await teacherDesk();
    const form = good({ source: "upload", videoFile: bytesFile("a.mp4", "video/mp4", 8 * MiB) });
    const first = await saveGallery(deps, form, null, {});
    later(15 * 60 * 1000);
    await saveGallery(deps, form, null, first.sent);
    expect(calls.grants).toBe(2);

    const refused = await saveGallery(deps, { ...form, title: "" }, null, {});
    expect(refused.result.ok ? null : refused.result.error.code).toBe("VALIDATION_FAILED");
    expect(refused.sent).toEqual({});
  });

  it("makes no grant request for a file the local check refuses", async () => {
    const { deps, calls } = await teacherDesk();
    const { result } = await saveGallery(
      deps,
      good({ source: "upload", videoFile: sized("video/mp4", 600_000_000) }),
      null,
      {},
    );
    expect(result.ok ? null : result.error).toEqual({ code: "PAYLOAD_TOO_LARGE", status: 413 });
    expect(calls.grants).toBe(0);
  });

  it("updates: no video for an unchanged upload, the link when it changed, and a stale revision refused", async () => {
    const { desk, deps } = await teacherDesk();
    const labtour = valueOf(await desk.gallery.get(DEMO_SCHOOL_ID, "vid_xi_labtour"));
    const sent: unknown[] = [];
    const { gallery } = deps.media;
    const spy: SaveDeps = {
      ...deps,
      media: {
        gallery: {
          ...gallery,
          update: (schoolId, id, request) => {
            sent.push(request);
            return gallery.update(schoolId, id, request);
          },
        },
      },
    };
    const form = { ...good({ source: "upload", url: "" }), title: "Lab tour, retaken" };
    const saved = valueOf((await saveGallery(spy, form, labtour, {})).result);
    expect(sent[0]).not.toHaveProperty("video");
    expect(sent[0]).not.toHaveProperty("thumbnailUploadKey");
    expect(saved).toMatchObject({ source: "upload", revision: (labtour.revision ?? 0) + 1 });

    const tables = valueOf(await desk.gallery.get(DEMO_SCHOOL_ID, "vid_xi_tables"));
    const moved = "https://youtu.be/pJ4nZ8rV0cK";
    await saveGallery(spy, { ...good(), url: moved }, tables, {});
    expect(sent[1]).toMatchObject({ video: { source: "link", url: moved } });

    const again = await saveGallery(spy, good(), tables, {});
    expect(again.result.ok ? null : again.result.error.code).toBe("REVISION_CONFLICT");
  });

  it("stops before sending anything once the screen has gone", async () => {
    const { deps, calls } = await teacherDesk();
    const { result } = await saveGallery(
      {
        ...deps,
        isActive: () => false,
        media: { gallery: { ...deps.media.gallery, create: async () => ok({} as GalleryItem) } },
      },
      good({ source: "upload", videoFile: bytesFile("a.mp4", "video/mp4", 10) }),
      null,
      {},
    );
    expect(result.ok ? null : result.error.code).toBeNull();
    expect(calls.grants).toBe(0);
  });
});
