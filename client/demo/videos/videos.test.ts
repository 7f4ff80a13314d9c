import { DEMO_SCHOOL_ID } from "../index";
import { deskSetUp, valueOf } from "../testing/desk";
import { bytesOf, CSS_COLOURS_WEBM, LAB_TOUR_WEBM } from "./samples";

const SCHOOL = DEMO_SCHOOL_ID;

async function asStudent(now?: () => number) {
  const desk = deskSetUp(now);
  await desk.as("student");
  return desk;
}

describe("the demo video gallery", () => {
  it("shows a student the published videos of their level and class, without playback", async () => {
    const desk = await asStudent();
    const items = valueOf(await desk.gallery.list(SCHOOL));
    const ids = items.map((i) => i.id);
    expect(ids).not.toContain("vid_xi_formulas_draft");
    expect(ids).not.toContain("vid_xi_b_unicode");
    expect(ids).not.toContain("vid_xii_php");
    expect(new Set(items.map((i) => i.source))).toEqual(new Set(["youtube", "vimeo", "upload"]));
    expect(items.every((i) => i.playback === null && i.totals === undefined)).toBe(true);
    expect(items.find((i) => i.id === "vid_xi_tables")).toMatchObject({
      progress: { positionSeconds: 312, completed: false },
      thumbnail: { url: expect.stringMatching(/^data:image\/png;base64,/) },
    });
    const hidden = await desk.gallery.get(SCHOOL, "vid_xi_b_unicode");
    expect(hidden.ok ? null : hidden.error.code).toBe("NOT_FOUND");
  });

  it("gives links as provider addresses and uploads as short-lived file addresses", async () => {
    let now = Date.parse("2026-07-01T05:00:00Z");
    const desk = await asStudent(() => now);
    const vimeo = valueOf(await desk.gallery.get(SCHOOL, "vid_xi_cyberlaw"));
    expect(vimeo.playback).toEqual({
      kind: "embed",
      provider: "vimeo",
      canonicalUrl: "https://vimeo.com/790215536/3f9a1c27be",
      embedUrl: "https://player.vimeo.com/video/790215536?h=3f9a1c27be",
    });
    const first = valueOf(await desk.gallery.get(SCHOOL, "vid_xi_labtour")).playback;
    expect(first).toMatchObject({ kind: "file", contentType: "video/webm" });
    expect(first?.kind === "file" && Date.parse(first.expiresAt) - now).toBe(4000);
    now += 1000;
    const second = valueOf(await desk.gallery.get(SCHOOL, "vid_xi_labtour")).playback;
    expect(second?.kind === "file" && Date.parse(second.expiresAt) - now).toBe(900000);
    expect(second?.kind === "file" && first?.kind === "file" && second.url !== first.url).toBe(
      true,
    );
  });

  it.each([
    ["vid_xi_labtour", LAB_TOUR_WEBM],
    ["vid_xi_css", CSS_COLOURS_WEBM],
  ])("serves the bytes of the upload %s at its address, as a playable WebM", async (id, bytes) => {
    const desk = await asStudent();
    const playback = valueOf(await desk.gallery.get(SCHOOL, id)).playback;
    if (playback?.kind !== "file") throw new Error("not a file");
    const response = await desk.ws.fetch(playback.url);
    expect([response.status, response.headers.get("Content-Type")]).toEqual([200, "video/webm"]);
    const served = new Uint8Array(await response.arrayBuffer());
    expect(served).toEqual(bytesOf(bytes));
    // The EBML header every WebM file starts with.
    expect([...served.slice(0, 4)]).toEqual([0x1a, 0x45, 0xdf, 0xa3]);
  });

  it.each<[string, string, number, boolean, number, boolean]>([
    ["an ordinary position", "vid_xi_cyberlaw", 120, false, 120, false],
    ["a position past the end, clamped", "vid_xi_cyberlaw", 5000, false, 660, true],
    ["90 percent of the length", "vid_xi_cyberlaw", 594, false, 594, true],
    ["the last 10 seconds", "vid_xi_labtour", 175, false, 175, true],
    ["an ended report at the start", "vid_xi_cyberlaw", 0, true, 0, true],
    ["no length: only the end completes", "vid_xi_journal", 4000, false, 4000, false],
  ])("keeps progress: %s", async (_, id, position, ended, kept, completed) => {
    const desk = await asStudent();
    const item = valueOf(
      await desk.gallery.saveProgress(SCHOOL, id, { positionSeconds: position, ended }),
    );
    expect(item.progress).toEqual({ positionSeconds: kept, completed });
  });

  it("keeps completion for good", async () => {
    const desk = await asStudent();
    await desk.gallery.saveProgress(SCHOOL, "vid_xi_cyberlaw", {
      positionSeconds: 10,
      ended: true,
    });
    const later = valueOf(
      await desk.gallery.saveProgress(SCHOOL, "vid_xi_cyberlaw", {
        positionSeconds: 30,
        ended: false,
      }),
    );
    expect(later.progress).toEqual({ positionSeconds: 30, completed: true });
  });

  it("refuses bad reports and reports on videos the student cannot see", async () => {
    const desk = await asStudent();
    const bad = await desk.gallery.saveProgress(SCHOOL, "vid_xi_dbms", {
      positionSeconds: 1.5,
      ended: false,
    });
    expect(bad.ok ? null : bad.error).toMatchObject({
      code: "VALIDATION_FAILED",
      fields: ["positionSeconds"],
    });
    const draft = await desk.gallery.saveProgress(SCHOOL, "vid_xi_formulas_draft", {
      positionSeconds: 1,
      ended: false,
    });
    expect(draft.ok ? null : draft.error.code).toBe("NOT_FOUND");
  });

  it("shows teachers drafts and the class's totals", async () => {
    const desk = await asStudent();
    await desk.gallery.saveProgress(SCHOOL, "vid_xi_cyberlaw", {
      positionSeconds: 660,
      ended: true,
    });
    await desk.as("teacher");
    const drafts = valueOf(await desk.gallery.list(SCHOOL, { visibility: "draft" }));
    expect(drafts.map((i) => i.id)).toEqual(["vid_xi_formulas_draft"]);
    const all = valueOf(await desk.gallery.list(SCHOOL, { classLevel: 11 }));
    expect(all.find((i) => i.id === "vid_xi_cyberlaw")?.totals).toEqual({
      started: 1,
      completed: 1,
    });
    expect(all.find((i) => i.id === "vid_xi_dbms")?.totals).toEqual({ started: 4, completed: 1 });
  });
});
