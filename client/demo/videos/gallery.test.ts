import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";

const SCHOOL = DEMO_SCHOOL_ID;
const codeOf = (result: { ok: boolean; error?: { code: string | null } }) =>
  result.ok ? null : result.error!.code;

const link = (url: string) => ({
  title: "Cyber law: the IT Act, 2000",
  description: "  Offences and penalties.  ",
  classLevel: 11 as const,
  subjectCode: null,
  chapterKey: "xi-c4-cyber-law",
  durationSeconds: null,
  audienceClassroomIds: [],
  video: { source: "link" as const, url },
  thumbnailUploadKey: null,
});

describe("the demo gallery's writes", () => {
  it.each<[string, object, string]>([
    [
      "a QuickTime video",
      { purpose: "video", contentType: "video/quicktime", contentLength: 10 },
      "UNSUPPORTED_MEDIA_TYPE",
    ],
    [
      "a GIF thumbnail",
      { purpose: "thumbnail", contentType: "image/gif", contentLength: 10 },
      "UNSUPPORTED_MEDIA_TYPE",
    ],
    [
      "an empty WebM",
      { purpose: "video", contentType: "video/webm", contentLength: 0 },
      "VALIDATION_FAILED",
    ],
    [
      "a 501 MiB MP4",
      { purpose: "video", contentType: "video/mp4", contentLength: 501 * 1048576 },
      "PAYLOAD_TOO_LARGE",
    ],
    [
      "a thumbnail over 1 MiB",
      { purpose: "thumbnail", contentType: "image/png", contentLength: 1048577 },
      "PAYLOAD_TOO_LARGE",
    ],
  ])("refuses a grant for %s", async (_, request, code) => {
    const desk = deskSetUp();
    await desk.as("teacher");
    expect(codeOf(await desk.gallery.grantUpload(SCHOOL, request as never))).toBe(code);
  });

  it("creates drafts from links it recognises, trimmed, and refuses other sites", async () => {
    const desk = deskSetUp();
    await desk.as("teacher");
    const item = valueOf(await desk.gallery.create(SCHOOL, link(" https://youtu.be/Zx9PqR4sT1u ")));
    expect(item).toMatchObject({
      source: "youtube",
      visibility: "draft",
      description: "Offences and penalties.",
      revision: 1,
      playback: null,
      totals: { started: 0, completed: 0 },
    });
    const got = valueOf(await desk.gallery.get(SCHOOL, item.id));
    expect(got.playback).toMatchObject({
      canonicalUrl: "https://www.youtube.com/watch?v=Zx9PqR4sT1u",
    });
    expect(codeOf(await desk.gallery.create(SCHOOL, link("https://example.com/v/1")))).toBe(
      "VIDEO_LINK_UNSUPPORTED",
    );
    expect(
      codeOf(
        await desk.gallery.create(SCHOOL, {
          ...link("https://youtu.be/Zx9PqR4sT1u"),
          chapterKey: "xii-c4-emerging-technologies",
        }),
      ),
    ).toBe("VALIDATION_FAILED");
  });

  it("publishes to the student, checks revisions, and takes the totals with a deleted video", async () => {
    const desk = deskSetUp();
    await desk.as("teacher");
    const draft = valueOf(await desk.gallery.create(SCHOOL, link("https://vimeo.com/824311907")));
    const published = valueOf(await desk.gallery.setVisibility(SCHOOL, draft.id, "published", 1));
    expect(published).toMatchObject({ visibility: "published", revision: 2 });
    expect(codeOf(await desk.gallery.setVisibility(SCHOOL, draft.id, "draft", 1))).toBe(
      "REVISION_CONFLICT",
    );

    await desk.as("student");
    const seen = valueOf(await desk.gallery.list(SCHOOL)).map((i) => i.id);
    expect(seen).toContain(draft.id);
    valueOf(
      await desk.gallery.saveProgress(SCHOOL, draft.id, { positionSeconds: 30, ended: false }),
    );
    expect(codeOf(await desk.gallery.create(SCHOOL, link("https://vimeo.com/824311907")))).toBe(
      "PERMISSION_DENIED",
    );
    expect(codeOf(await desk.gallery.remove(SCHOOL, draft.id, 2))).toBe("PERMISSION_DENIED");

    await desk.as("teacher");
    const before = valueOf(await desk.gallery.get(SCHOOL, draft.id));
    expect(before.totals).toEqual({ started: 1, completed: 0 });
    expect(codeOf(await desk.gallery.remove(SCHOOL, draft.id, 1))).toBe("REVISION_CONFLICT");
    valueOf(await desk.gallery.remove(SCHOOL, draft.id, 2));
    expect(codeOf(await desk.gallery.get(SCHOOL, draft.id))).toBe("NOT_FOUND");
    expect(
      desk.ws.world
        .area<{ viewings: { itemId: string }[] }>("videos", () => {
          throw new Error("no gallery");
        })
        .viewings.some((v) => v.itemId === draft.id),
    ).toBe(false);
  });
});
