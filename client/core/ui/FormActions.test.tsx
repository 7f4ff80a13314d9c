import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { FormActions } from "./FormActions";

describe("form actions", () => {
  it.each([
    ["ready", { ready: true, busy: false }, false, undefined, false],
    ["not ready yet", { ready: false, busy: false }, true, undefined, false],
    ["being sent", { ready: true, busy: true }, true, "true", true],
  ])("%s", (_case, state, submitDisabled, ariaBusy, cancelDisabled) => {
    render(<FormActions submit="Save" testId="save" onCancel={vi.fn()} {...state} />);
    const submit = screen.getByTestId("save");
    expect(submit).toHaveAttribute("type", "submit");
    expect(submit).toHaveClass("vx-button--primary");
    if (submitDisabled) expect(submit).toBeDisabled();
    else expect(submit).toBeEnabled();
    if (ariaBusy) expect(submit).toHaveAttribute("aria-busy", ariaBusy);
    else expect(submit).not.toHaveAttribute("aria-busy");
    const cancel = screen.getByRole("button", { name: "Cancel" });
    if (cancelDisabled) expect(cancel).toBeDisabled();
    else expect(cancel).toBeEnabled();
  });

  it("submits its form, cancels without submitting, and offers no Cancel unless asked", async () => {
    const user = userEvent.setup();
    const submitted = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    const cancelled = vi.fn();
    const { rerender } = render(
      <form onSubmit={submitted}>
        <FormActions submit="Refuse" danger onCancel={cancelled} />
      </form>,
    );
    expect(screen.getByRole("button", { name: "Refuse" })).toHaveClass("vx-button--danger");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(cancelled).toHaveBeenCalledTimes(1);
    expect(submitted).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Refuse" }));
    expect(submitted).toHaveBeenCalledTimes(1);

    rerender(
      <form onSubmit={submitted}>
        <FormActions submit="Send" />
      </form>,
    );
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(["Send"]);
  });
});
