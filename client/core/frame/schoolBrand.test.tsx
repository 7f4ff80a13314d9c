import { act, screen } from "@testing-library/react";
import { ok } from "../result";
import { SchoolBrand, SchoolBrandProvider } from "./schoolBrand";
import { fakeDeps, profileOf, renderInEnglish, STUDENT } from "./testing/fixtures";

const NOW = Date.parse("2026-03-01T00:00:00Z");

function profileExpiringIn(ms: number) {
  return profileOf({
    logo: {
      url: "https://files.example/logo.png",
      expiresAt: new Date(NOW + ms).toISOString(),
      contentType: "image/png",
      width: 64,
      height: 64,
    },
  });
}

describe("the logo refresh", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  async function renderBrand(expiresInMs: number) {
    const fake = fakeDeps({
      now: () => Date.now(),
      profile: async () => ok(profileExpiringIn(expiresInMs)),
    });
    const view = renderInEnglish(
      <SchoolBrandProvider deps={fake.deps} member={STUDENT}>
        <SchoolBrand form="header" />
      </SchoolBrandProvider>,
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    return { ...fake, ...view };
  }

  it("reads the profile again 30 s before the logo address expires", async () => {
    const { profile } = await renderBrand(90_000);
    expect(profile).toHaveBeenCalledTimes(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(59_000);
    });
    expect(profile).toHaveBeenCalledTimes(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_000);
    });
    expect(profile).toHaveBeenCalledTimes(2);
  });

  it("does not loop on a logo address valid for weeks", async () => {
    const { profile } = await renderBrand(40 * 86_400_000);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(profile).toHaveBeenCalledTimes(1);
  });

  it("stops reading once the brand is gone", async () => {
    const { profile, unmount, images } = await renderBrand(90_000);
    expect(screen.getByRole("img", { name: "Sahyadri Junior College logo" })).toHaveAttribute(
      "src",
      "local:https://files.example/logo.png",
    );
    unmount();
    expect(images.release).toHaveBeenCalledWith("local:https://files.example/logo.png");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(120_000);
    });
    expect(profile).toHaveBeenCalledTimes(1);
  });
});
