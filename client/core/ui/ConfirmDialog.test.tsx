import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { ConfirmDialog } from "./ConfirmDialog";

function Asker({ destructive, onConfirm }: { destructive: boolean; onConfirm(): void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        remove
      </button>
      {open && (
        <ConfirmDialog
          testId="remove-logo"
          title="Remove the logo?"
          body="Students will see the school initials instead."
          confirmLabel="Remove"
          destructive={destructive}
          onConfirm={onConfirm}
          onCancel={() => setOpen(false)}
        />
      )}
    </>
  );
}

async function open(destructive: boolean) {
  const user = userEvent.setup();
  const onConfirm = vi.fn();
  render(<Asker destructive={destructive} onConfirm={onConfirm} />);
  await user.click(screen.getByRole("button", { name: "remove" }));
  return { user, onConfirm };
}

describe("confirmation dialog", () => {
  it("is an alert dialog named by its title and described by its body", async () => {
    await open(true);
    const dialog = screen.getByRole("alertdialog", { name: "Remove the logo?" });
    expect(dialog).toHaveAccessibleDescription("Students will see the school initials instead.");
    expect(dialog).toHaveAttribute("data-testid", "remove-logo");
    expect(screen.getByTestId("remove-logo-cancel")).toHaveTextContent("Cancel");
  });

  it.each([
    [true, "remove-logo-cancel", "vx-button--danger"],
    [false, "remove-logo-confirm", "vx-button--primary"],
  ])(
    "destructive %s: focus starts on %s, confirm styled %s",
    async (destructive, focused, style) => {
      await open(destructive);
      expect(screen.getByTestId(focused)).toHaveFocus();
      expect(screen.getByTestId("remove-logo-confirm")).toHaveClass("vx-button", style);
    },
  );

  it("cancels on Escape and gives focus back to the button that opened it", async () => {
    const { user, onConfirm } = await open(true);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByRole("button", { name: "remove" })).toHaveFocus();
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("opens modally, so the page behind it is inert, and confirms with the confirm button", async () => {
    const showModal = vi.spyOn(HTMLDialogElement.prototype, "showModal");
    const { user, onConfirm } = await open(true);
    expect(showModal).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("alertdialog")).toHaveAttribute("open");
    await user.click(screen.getByTestId("remove-logo-confirm"));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    showModal.mockRestore();
  });
});
