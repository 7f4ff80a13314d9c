import { Blob as NodeBlob } from "node:buffer";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { SchoolBrand, SchoolBrandProvider } from "../../core/frame/schoolBrand";
import { ADMIN } from "../../core/frame/testing/fixtures";
import type { Uploader } from "../../core/service";
import { hideLogo, setLogoFile } from "../../demo/school/profile";
import { demoFacades, pngOf, SCHOOL } from "../../demo/school/testing";
import { demoStorage } from "../../demo/storage/storage";
import type { ProfileDeps } from "./ProfileScreen";
import { ProfileScreen } from "./ProfileScreen";

function renderProfile(school = demoFacades()) {
  const { media } = school.admin;
  const sent: { uploadKey: string; size: number }[] = [];
  // jsdom's files are not the fetch's own; their bytes go on in a Blob the fetch can read.
  const uploader: Uploader = {
    async put(grant, file) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      sent.push({ uploadKey: grant.uploadKey, size: bytes.length });
      return media.uploader.put(grant, new NodeBlob([bytes], { type: file.type }) as Blob);
    },
  };
  const grant = vi.fn(media.profile.grantLogoUpload);
  const images = { src: vi.fn(async (url: string) => `blob:${url}`), release: vi.fn() };
  const deps: ProfileDeps = {
    profile: { ...media.profile, grantLogoUpload: grant },
    uploader,
    images,
  };
  render(
    <SchoolBrandProvider
      deps={{ media, images, now: () => Date.now() }}
      member={{ ...ADMIN, schoolId: SCHOOL }}
    >
      <div data-testid="frame-brand">
        <SchoolBrand />
      </div>
      <ProfileScreen deps={deps} schoolId={SCHOOL} />
    </SchoolBrandProvider>,
  );
  return { school, sent, grant, images };
}

const choose = (file: File) =>
  fireEvent.change(screen.getByTestId("profile-logo-file"), { target: { files: [file] } });

describe("school profile screen", () => {
  it("uploads a logo, keeps the typed details, and the brand shows it until it is removed", async () => {
    const { sent } = renderProfile();
    const district = await screen.findByTestId("profile-district");
    fireEvent.change(district, { target: { value: "Pune City" } });

    const png = await pngOf(64, 64);
    choose(new File([png as BlobPart], "logo.png", { type: "image/png" }));
    expect(
      await screen.findByText("Logo updated. Everyone in your school sees it now."),
    ).toBeInTheDocument();
    expect(sent).toEqual([{ uploadKey: expect.any(String), size: png.length }]);
    expect(district).toHaveValue("Pune City");
    const brand = within(screen.getByTestId("frame-brand"));
    await waitFor(() =>
      expect(brand.getByRole("img")).toHaveAttribute("src", expect.stringMatching(/^blob:/)),
    );

    fireEvent.click(screen.getByTestId("profile-logo-remove"));
    expect(
      await screen.findByText("Logo removed. Your school's initials are shown instead."),
    ).toBeInTheDocument();
    expect(brand.getByTestId("school-initials")).toBeInTheDocument();
    expect(district).toHaveValue("Pune City");

    // The typed detail saves on the revision the logo changes left behind.
    fireEvent.click(screen.getByTestId("profile-save"));
    expect(await screen.findByText("School details saved.")).toBeInTheDocument();
  });

  it.each([
    ["a GIF", "image/gif", 10, "This file type is not allowed."],
    ["an empty PNG", "image/png", 0, "Some details are missing or not valid."],
    ["a 2 MiB JPEG", "image/jpeg", 2 * 1048576, "This file is too large."],
  ])("refuses %s before asking for an upload", async (_case, type, size, message) => {
    const { grant } = renderProfile();
    await screen.findByTestId("profile-form");
    choose(new File([new Uint8Array(size)], "logo", { type }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(grant).not.toHaveBeenCalled();
    expect(screen.getByTestId("profile-logo-file")).toHaveValue("");
  });

  it.each([
    [
      "with the platform's reason",
      "Reported as another school's emblem.",
      "Reason: Reported as another school's emblem.",
    ],
    ["without a reason", null, "Contact Veridex support to find out why."],
  ])("says why the initials stand in for a hidden logo, %s", async (_case, reason, says) => {
    const school = demoFacades();
    const key = `profile/${SCHOOL}/logo.png`;
    demoStorage(school.world).put(key, "image/png", await pngOf(64, 64));
    setLogoFile(school.world, key);
    hideLogo(school.world, reason);
    const { images } = renderProfile(school);
    const notice = await screen.findByTestId("profile-logo-hidden");
    // Lets a logo load the screen may have started come through before looking.
    await act(async () => {});
    expect(notice).toHaveTextContent(
      "Your logo is hidden, so your school's initials are shown instead.",
    );
    expect(notice).toHaveTextContent(says);
    const logo = within(screen.getByTestId("profile-logo"));
    expect(logo.getByRole("img", { name: "Sahyadri Junior College, Pune logo" })).toHaveTextContent(
      "SJ",
    );
    // The logo stays set, so it can be replaced or removed.
    expect(screen.getByTestId("profile-logo-remove")).toBeInTheDocument();
    expect(images.src).not.toHaveBeenCalled();
  });

  it("flags a field only once edited, and keeps the details on a stale revision", async () => {
    const { school } = renderProfile();
    const udise = await screen.findByTestId("profile-udiseCode");
    fireEvent.change(udise, { target: { value: "2725 1100" } });
    expect(screen.getByText("Check this entry.")).toBeInTheDocument();
    expect(screen.getByTestId("profile-save")).toBeDisabled();
    fireEvent.change(udise, { target: { value: "27251100999" } });
    expect(screen.queryByText("Check this entry.")).toBeNull();
    expect(screen.getByTestId("profile-save")).toBeEnabled();

    school.world.data.profile.revision += 1;
    fireEvent.click(screen.getByTestId("profile-save"));
    expect(
      await screen.findByText("Someone else changed this. Reload to see the latest version."),
    ).toBeInTheDocument();
    expect(udise).toHaveValue("27251100999");
  });
});
