import { fireEvent, screen } from "@testing-library/react";
import type { Member } from "./member";
import { MembershipChoice } from "./MembershipChoice";
import { ADMIN, renderInEnglish, STUDENT, TEACHER } from "./testing/fixtures";

describe("the choose-school screen", () => {
  it("offers each membership by school and role and answers the chosen id", () => {
    const onChoose = vi.fn();
    const tricky: Member = { ...ADMIN, membershipId: "m-x", schoolName: "<b>Bold</b> & Co" };
    renderInEnglish(
      <MembershipChoice memberships={[STUDENT, TEACHER, tricky]} onChoose={onChoose} demo />,
    );

    expect(screen.getByTestId("choose-school")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Choose a school" })).toBeInTheDocument();
    const buttons = screen
      .getAllByRole("button")
      .filter((button) => button.dataset.testid?.startsWith("choose-school-"))
      .map((button) => button.textContent);
    expect(buttons).toEqual([
      "Sahyadri Junior College · Student",
      "Sahyadri Junior College · Teacher",
      "<b>Bold</b> & Co · School admin",
    ]);
    expect(document.querySelector("b")).toBeNull();
    expect(screen.getByTestId("demo-mark")).toHaveTextContent("Demo");

    fireEvent.click(screen.getByTestId("choose-school-m-x"));
    expect(onChoose).toHaveBeenCalledWith("m-x");
  });

  it("lets the person leave, or read it in Marathi, without picking a school", () => {
    const onSignOut = vi.fn();
    const onChooseLocale = vi.fn();
    renderInEnglish(
      <MembershipChoice
        memberships={[STUDENT, TEACHER]}
        onChoose={vi.fn()}
        onSignOut={onSignOut}
        onChooseLocale={onChooseLocale}
      />,
    );
    fireEvent.click(screen.getByTestId("choose-school-lang-mr"));
    expect(onChooseLocale).toHaveBeenCalledWith("mr");
    fireEvent.click(screen.getByTestId("choose-school-sign-out"));
    expect(onSignOut).toHaveBeenCalled();
  });
});
