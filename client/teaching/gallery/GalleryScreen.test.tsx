import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { createMedia } from "../../core/service";
import { createUploader } from "../../core/service/uploader";
import type { DemoApi } from "../../demo/testing/demoApi";
import { mountOnDemo } from "../../demo/testing/mount";
import { GalleryScreen, GalleryView, type GalleryDeps } from "./GalleryScreen";

function depsOf(demo: DemoApi): GalleryDeps {
  return {
    media: createMedia(demo.config, createUploader(demo.config.fetch)),
    uploader: createUploader(demo.config.fetch),
    images: { src: async (url) => url, release: () => undefined },
    api: demo.api,
    now: Date.now,
  };
}

async function mountGallery(options: Parameters<typeof mountOnDemo>[1] = {}) {
  const mounted = await mountOnDemo(
    (demo) => <GalleryView deps={depsOf(demo)} schoolId="sch_demo" role="teacher" />,
    options,
  );
  await screen.findByTestId("gallery-published");
  return mounted;
}

const type = (testId: string, value: string) =>
  fireEvent.change(screen.getByTestId(testId), { target: { value } });

describe("the video gallery", () => {
  it("lists drafts and published videos with their counts, totals and level filter", async () => {
    await mountGallery();
    const drafts = screen.getByTestId("gallery-drafts");
    expect(within(drafts).getByRole("heading").textContent).toMatch(/^Drafts · \d+$/);
    expect(within(drafts).getByText("Draft")).toBeTruthy();
    expect(screen.getByTestId("gallery-totals-vid_xi_dbms").textContent).toBe(
      "4 started · 1 completed",
    );
    fireEvent.click(screen.getByTestId("gallery-filter-12"));
    expect(screen.queryByTestId("gallery-card-vid_xi_dbms")).toBeNull();
    expect(screen.getByTestId("gallery-card-vid_xii_php")).toBeTruthy();
  });

  it("adds a link as a draft after checking it, keeping save off while the link is bad", async () => {
    await mountGallery();
    fireEvent.click(screen.getByTestId("gallery-add"));
    const save = screen.getByTestId("gallery-save") as HTMLButtonElement;
    expect(screen.getByTestId("gallery-link-check").textContent).toBe(
      "Paste the link from the Share button.",
    );
    type("gallery-title", "Forms in HTML: input types");
    expect(save.disabled).toBe(true);
    type("gallery-link", "https://example.com/watch?v=Tb7qL2xWm9E");
    expect(screen.getByTestId("gallery-link-check").textContent).toBe(
      "Only YouTube and Vimeo links can be added.",
    );
    expect(save.disabled).toBe(true);
    type("gallery-link", " https://youtu.be/Zx9PqR4sT1u ");
    expect(screen.getByTestId("gallery-link-check").textContent).toBe("YouTube video found");
    expect(save.textContent).toBe("Save draft");
    fireEvent.click(save);
    expect((await screen.findByTestId("gallery-toast")).textContent).toBe("Saved as a draft");
    const drafts = await screen.findByTestId("gallery-drafts");
    expect(within(drafts).getByText("Forms in HTML: input types")).toBeTruthy();
  });

  it.each([
    [
      "a YouTube",
      "vid_xi_tables",
      "https://www.youtube.com/watch?v=Tb7qL2xWm9E",
      "YouTube video found",
    ],
    ["a Vimeo", "vid_xi_dbms", "https://vimeo.com/824311907", "Vimeo video found"],
  ])("edits %s video read from the service, keeping its link", async (_, id, link, found) => {
    const demo = await mountGallery();
    fireEvent.click(screen.getByTestId(`gallery-edit-${id}`));
    const field = (await screen.findByTestId("gallery-link")) as HTMLInputElement;
    expect(field.value).toBe(link);
    expect(screen.getByTestId("gallery-link-check").textContent).toBe(found);
    const save = screen.getByTestId("gallery-save") as HTMLButtonElement;
    expect(save.disabled).toBe(false);
    type("gallery-title", "Renamed for the class");
    fireEvent.click(save);
    expect((await screen.findByTestId("gallery-toast")).textContent).toBe("Changes saved");
    // The link did not change, so no video was sent with the update.
    const put = demo.requests.filter(
      (r) => r === `PUT /api/v1/schools/sch_demo/gallery/items/${id}`,
    );
    expect(put).toHaveLength(1);
    expect(demo.requests).toContain(`GET /api/v1/schools/sch_demo/gallery/items/${id}`);
  });

  it("clears the chapter and classrooms with the level, and refuses a GIF thumbnail", async () => {
    await mountGallery();
    fireEvent.click(screen.getByTestId("gallery-add"));
    fireEvent.click(screen.getByTestId("gallery-level-12"));
    type("gallery-chapter", "xii-c3-advanced-javascript");
    const boxes = within(screen.getByTestId("gallery-classrooms")).getAllByRole("checkbox");
    fireEvent.click(boxes[0]!);
    fireEvent.click(screen.getByTestId("gallery-level-11"));
    expect((screen.getByTestId("gallery-chapter") as HTMLSelectElement).value).toBe("");
    expect(
      within(screen.getByTestId("gallery-classrooms"))
        .getAllByRole<HTMLInputElement>("checkbox")
        .some((b) => b.checked),
    ).toBe(false);
    expect((screen.getByTestId("gallery-description") as HTMLTextAreaElement).maxLength).toBe(2000);

    type("gallery-title", "Lab tour");
    type("gallery-link", "https://vimeo.com/824311907");
    fireEvent.change(screen.getByTestId("gallery-thumb"), {
      target: { files: [new File(["GIF89a"], "cover.gif", { type: "image/gif" })] },
    });
    expect(screen.getByTestId("gallery-thumb-hint").textContent).toBe(
      "Choose a PNG, JPEG or WebP image up to 1 MB.",
    );
    expect((screen.getByTestId("gallery-save") as HTMLButtonElement).disabled).toBe(true);
  });

  it("publishes after a confirmation that names the level and audience; students then see it", async () => {
    const mounted = await mountGallery();
    fireEvent.click(screen.getByTestId("gallery-visibility-vid_xi_formulas_draft"));
    const dialog = await screen.findByTestId("gallery-visibility-confirm-vid_xi_formulas_draft");
    expect(dialog.textContent).toContain("Shared with: Class XI · Whole class.");
    fireEvent.click(
      within(dialog).getByTestId("gallery-visibility-confirm-vid_xi_formulas_draft-confirm"),
    );
    expect((await screen.findByTestId("gallery-toast")).textContent).toBe("Published for Students");
    await mounted.as("student");
    const seen = await depsOf(mounted).media.gallery.list("sch_demo");
    expect(seen.ok && seen.value.map((i) => i.id)).toContain("vid_xi_formulas_draft");
  });

  it("shows a stale revision on the card and keeps the video", async () => {
    const { failNext } = await mountGallery();
    failNext("DELETE", "/gallery/items/vid_xi_dbms", 409, "REVISION_CONFLICT");
    fireEvent.click(screen.getByTestId("gallery-delete-vid_xi_dbms"));
    expect(
      screen.getByText("Students will no longer see it, and its class totals are removed."),
    ).toBeTruthy();
    fireEvent.click(screen.getByTestId("gallery-delete-confirm-vid_xi_dbms"));
    const card = screen.getByTestId("gallery-card-vid_xi_dbms");
    await waitFor(() =>
      expect(within(card).getByRole("alert").textContent).toBe(
        "Someone else changed this. Reload to see the latest version.",
      ),
    );
    fireEvent.click(within(card).getByTestId("gallery-reload-vid_xi_dbms"));
    const fresh = await screen.findByTestId("gallery-card-vid_xi_dbms");
    expect(within(fresh).queryByRole("alert")).toBeNull();
  });

  it("shows the source label, never a broken image, when a thumbnail's bytes do not draw", async () => {
    await mountGallery();
    const card = screen.getByTestId("gallery-card-vid_xi_labtour");
    await waitFor(() => expect(card.querySelector("img")).not.toBeNull());
    const image = card.querySelector("img")!;
    expect(within(card).queryByText("Uploaded video")).toBeNull();
    fireEvent.error(image);
    expect(card.querySelector("img")).toBeNull();
    expect(within(card).getByText("Uploaded video")).toBeTruthy();
  });

  it("deletes after the inline confirmation", async () => {
    await mountGallery();
    fireEvent.click(screen.getByTestId("gallery-delete-vid_xi_dbms"));
    fireEvent.click(screen.getByTestId("gallery-delete-confirm-vid_xi_dbms"));
    expect((await screen.findByTestId("gallery-toast")).textContent).toBe("Video deleted");
    await screen.findByTestId("gallery-published");
    expect(screen.queryByTestId("gallery-card-vid_xi_dbms")).toBeNull();
  });

  it("offers the school admin this year's classrooms of the chosen level", async () => {
    await mountOnDemo(() => <GalleryScreen />, {
      persona: "school_admin",
      deps: (demo) => ({
        media: createMedia(demo.config, createUploader(demo.config.fetch)),
        images: { src: async (url: string) => url, release: () => undefined },
      }),
    });
    await screen.findByTestId("gallery-published");
    fireEvent.click(screen.getByTestId("gallery-add"));
    fireEvent.click(screen.getByTestId("gallery-level-12"));
    const rooms = within(screen.getByTestId("gallery-classrooms"));
    expect(rooms.getAllByRole("checkbox").map((box) => box.parentElement!.textContent)).toEqual([
      "XII-A",
      "XII-B",
    ]);
  });
});
