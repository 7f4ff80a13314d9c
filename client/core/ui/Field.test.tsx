import { render, screen } from "@testing-library/react";
import { Field } from "./Field";

describe("form field", () => {
  it("ties its label to the control and describes the control by its hint", () => {
    render(
      <Field label="Class name" hint="As students will see it" className="vx-admin-narrow">
        {(control) => <input {...control} data-testid="name" />}
      </Field>,
    );
    const input = screen.getByLabelText("Class name");
    expect(input).toBe(screen.getByTestId("name"));
    expect(input).toHaveClass("vx-field-control");
    expect(input).toHaveAccessibleDescription("As students will see it");
    expect(input).not.toHaveAttribute("aria-invalid");
    expect(input.closest(".vx-field")).toHaveClass("vx-admin-narrow");
    expect(screen.getByText("As students will see it")).toHaveClass("vx-field-hint");
  });

  it.each([
    ["an error takes the hint's place", { hint: "Up to 80", error: "Too long" }, "Too long", true],
    ["a count over its limit", { hint: "81 / 80", error: "81 / 80" }, "81 / 80", true],
    ["invalid without a message of its own", { invalid: true }, "", true],
    ["an error shown without marking the control", { error: "Bad", invalid: false }, "Bad", false],
  ])("%s", (_case, props, description, invalid) => {
    render(
      <Field label="Title" {...props}>
        {(control) => <textarea {...control} />}
      </Field>,
    );
    const box = screen.getByLabelText("Title");
    expect(box).toHaveAccessibleDescription(description);
    if (invalid) expect(box).toHaveAttribute("aria-invalid", "true");
    else expect(box).not.toHaveAttribute("aria-invalid");
    if (description !== "") expect(screen.getByText(description)).toHaveClass("vx-field-error");
  });

  it("keeps a fixed id and adds descriptions from outside the field", () => {
    render(
      <>
        <p id="days-rule">Between 1 and 30</p>
        <Field label="Days" id="vx-days" hint="Counted from today" describedBy="days-rule" live>
          {(control) => <input {...control} />}
        </Field>
      </>,
    );
    const input = screen.getByLabelText("Days");
    expect(input).toHaveAttribute("id", "vx-days");
    expect(input).toHaveAccessibleDescription("Counted from today Between 1 and 30");
    expect(screen.getByText("Counted from today")).toHaveAttribute("aria-live", "polite");
  });

  it("names a group when the control is more than one element", () => {
    render(
      <Field label="Thumbnail" hint="PNG or JPEG" group>
        {(control) => (
          <label className="vx-button">
            Choose an image
            <input type="file" aria-describedby={control["aria-describedby"]} />
          </label>
        )}
      </Field>,
    );
    expect(screen.getByRole("group", { name: "Thumbnail" })).toHaveClass("vx-field");
    expect(screen.getByLabelText("Choose an image")).toHaveAccessibleDescription("PNG or JPEG");
  });

  it.each([
    ["below where the count starts", 79, null, false],
    ["from where the count starts", 80, "vx-field-hint", false],
    ["at the limit", 100, "vx-field-hint", false],
    ["over the limit", 101, "vx-field-error", true],
  ])("counts characters %s", (_case, used, countClass, invalid) => {
    render(
      <Field label="Evidence" hint="What you saw" count={{ used, max: 100, from: 80 }}>
        {(control) => <textarea {...control} />}
      </Field>,
    );
    const box = screen.getByLabelText("Evidence");
    const count = `${used} of 100 characters`;
    if (countClass === null) {
      expect(box).toHaveAccessibleDescription("What you saw");
      expect(screen.queryByText(count)).toBeNull();
    } else {
      expect(box).toHaveAccessibleDescription(`What you saw ${count}`);
      expect(screen.getByText(count)).toHaveClass(countClass);
      expect(screen.getByText(count)).toHaveAttribute("aria-live", "polite");
    }
    if (invalid) expect(box).toHaveAttribute("aria-invalid", "true");
    else expect(box).not.toHaveAttribute("aria-invalid");
  });
});
