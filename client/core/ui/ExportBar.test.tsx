import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { SavedFile } from "../boot/files";
import { fail, ok } from "../result";
import type { Result } from "../result";
import { ExportBar } from "./ExportBar";
import { deferred } from "./testing/deferred";

function mount(save: () => Promise<Result<SavedFile>>) {
  render(
    <ExportBar
      label="Download"
      testId="export"
      save={save}
      savedText={(name) => `Saved as ${name}`}
    />,
  );
  return { user: userEvent.setup(), button: screen.getByTestId("export") };
}

describe("export bar", () => {
  it("rests while the file is written, then says where it went", async () => {
    const writing = deferred<Result<SavedFile>>();
    const { user, button } = mount(() => writing.promise);
    await user.click(button);
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute("aria-busy", "true");
    writing.resolve(ok({ saved: true, name: "marks.csv" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Saved as marks.csv");
    expect(button).toBeEnabled();
  });

  it("says nothing when the save dialog was closed", async () => {
    const { user, button } = mount(async () => ok({ saved: false, name: "marks.csv" }));
    await user.click(button);
    expect(button).toBeEnabled();
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows a failure and forgets an earlier save when it is tried again", async () => {
    const save = vi
      .fn<() => Promise<Result<SavedFile>>>()
      .mockResolvedValueOnce(ok({ saved: true, name: "marks.csv" }))
      .mockResolvedValueOnce(fail("INTERNAL_ERROR", 500));
    const { user, button } = mount(save);
    await user.click(button);
    await screen.findByRole("status");
    await user.click(button);
    expect(await screen.findByRole("alert")).toBeInTheDocument();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
