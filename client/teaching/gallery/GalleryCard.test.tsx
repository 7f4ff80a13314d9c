import { render, screen, waitFor } from "@testing-library/react";
import type { GalleryItem } from "../../core/service/catalogue/gallery";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { GalleryCard } from "./GalleryCard";

const item = (thumbnail: string): GalleryItem => ({
  id: "vid_1",
  title: "Lab tour",
  description: null,
  classLevel: 11,
  chapterKey: null,
  durationSeconds: 95,
  source: "upload",
  visibility: "draft",
  thumbnail: { url: thumbnail },
  playback: null,
  progress: null,
});

function showCard(thumbnail: string) {
  const src = vi.fn(async (url: string) => `blob:${url}`);
  render(
    <I18nProvider initialLocale="en">
      <GalleryCard
        item={item(thumbnail)}
        images={{ src, release: () => undefined }}
        busy={false}
        error={null}
        onEdit={() => undefined}
        onAction={async () => undefined}
        onReload={() => undefined}
      />
    </I18nProvider>,
  );
  return src;
}

describe("a gallery card's cover", () => {
  it("shows a stored thumbnail over HTTPS", async () => {
    const src = showCard("https://storage.example/t.png?sig=1");
    await waitFor(() => expect(document.querySelector("img")).not.toBeNull());
    expect(src).toHaveBeenCalledWith("https://storage.example/t.png?sig=1");
  });

  it("never asks the loader for a thumbnail over plain HTTP, and shows the source instead", async () => {
    const src = showCard("http://storage.example/t.png");
    expect(screen.getByText("Uploaded video")).toBeTruthy();
    await Promise.resolve();
    expect(src).not.toHaveBeenCalled();
    expect(document.querySelector("img")).toBeNull();
  });
});
