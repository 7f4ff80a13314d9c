import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { demoFacades, SCHOOL } from "../../demo/school/testing";
import type { SchoolSettingsDeps } from "./SchoolSettingsScreen";
import { SchoolSettingsScreen } from "./SchoolSettingsScreen";

function renderSettings() {
  const school = demoFacades();
  const { schoolAdmin } = school.admin.api;
  const update = vi.fn(schoolAdmin.updateSettings);
  const deps: SchoolSettingsDeps = {
    api: { schoolAdmin: { settings: schoolAdmin.settings, updateSettings: update } },
  };
  render(<SchoolSettingsScreen deps={deps} schoolId={SCHOOL} />);
  return { school, update };
}

const toggle = (key: string) => screen.findByTestId(`toggle-${key}`);

describe("school settings", () => {
  it.each([
    ["practiceDetailVisible", "Let teachers see each practice answer?"],
    ["aiEnabled", "Turn on AI question drafts?"],
  ])(
    "asks before turning on %s, naming the effect, and sends only that switch",
    async (key, title) => {
      const { school, update } = renderSettings();
      const { revision } = school.world.data.settings;
      fireEvent.click(await toggle(key));
      const dialog = within(screen.getByTestId("setting-confirm"));
      expect(dialog.getByText(title)).toBeInTheDocument();
      fireEvent.click(dialog.getByRole("button", { name: "Cancel" }));
      expect(update).not.toHaveBeenCalled();

      fireEvent.click(await toggle(key));
      fireEvent.click(
        within(screen.getByTestId("setting-confirm")).getByRole("button", { name: "Turn on" }),
      );
      expect(await screen.findByText("Settings saved")).toBeInTheDocument();
      expect(update).toHaveBeenCalledWith(SCHOOL, { [key]: true, expectedRevision: revision });
      await waitFor(async () => expect(await toggle(key)).toHaveAttribute("aria-checked", "true"));

      // Turning it off again takes nothing away from students: no question.
      fireEvent.click(await toggle(key));
      await waitFor(async () => expect(await toggle(key)).toHaveAttribute("aria-checked", "false"));
      expect(screen.queryByTestId("setting-confirm")).toBeNull();
    },
  );

  it("shows a stale change's refusal and reads the settings again", async () => {
    const { school } = renderSettings();
    const printing = await toggle("printEnabled");
    const wasOn = printing.getAttribute("aria-checked") === "true";
    // Another admin turned it the other way meanwhile.
    school.world.data.settings.printEnabled = !wasOn;
    school.world.data.settings.revision += 1;
    fireEvent.click(printing);
    expect(
      await screen.findByText("Someone else changed this. Reload to see the latest version."),
    ).toBeInTheDocument();
    await waitFor(async () =>
      expect(await toggle("printEnabled")).toHaveAttribute("aria-checked", String(!wasOn)),
    );
  });
});

describe("the question review rule", () => {
  it("is changed by the administrator, and the teachers read the new rule", async () => {
    const { school, update } = renderSettings();
    const { revision } = school.world.data.settings;
    const row = within(await screen.findByTestId("setting-review"));
    expect(row.getByText("Authors may approve their own")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("change-reviewPolicy"));
    expect(await screen.findByText("Settings saved")).toBeInTheDocument();
    expect(update).toHaveBeenCalledWith(SCHOOL, {
      reviewPolicy: "second_reviewer_required",
      expectedRevision: revision,
    });
    await waitFor(() =>
      expect(screen.getByTestId("setting-review")).toHaveTextContent(
        "Another reviewer must approve",
      ),
    );
    expect(screen.getByTestId("change-reviewPolicy")).toHaveTextContent(
      "Let authors approve their own",
    );
    const settings = await school.teacher.api.schoolAdmin.settings(SCHOOL);
    expect(settings.ok && settings.value.reviewPolicy).toBe("second_reviewer_required");
  });

  it("reads the older name of the stricter rule as such and sends the current name back", async () => {
    const { school, update } = renderSettings();
    school.world.data.settings.reviewPolicy = "independent";
    fireEvent.click(await screen.findByTestId("change-reviewPolicy"));
    await screen.findByText("Settings saved");
    expect(update).toHaveBeenCalledWith(
      SCHOOL,
      expect.objectContaining({ reviewPolicy: "single_reviewer" }),
    );
  });
});
