import { fireEvent, screen } from "@testing-library/react";
import { useState } from "react";
import { useLeaveGuard } from "./leaveGuard";
import { renderAdminRosterInFrame } from "./testing/fixtures";

function Holding() {
  const [held, setHeld] = useState(true);
  useLeaveGuard(held ? "The slips are not printed." : null);
  return (
    <button type="button" onClick={() => setHeld(false)}>
      release
    </button>
  );
}

const renderHolding = () => renderAdminRosterInFrame(Holding);

describe("leaving a screen that asks to be kept", () => {
  it("asks before another route opens, and stays on Cancel", () => {
    renderHolding();
    fireEvent.click(screen.getByTestId("nav-people"));
    expect(screen.getByTestId("leave-confirm")).toHaveTextContent("The slips are not printed.");
    fireEvent.click(screen.getByTestId("leave-confirm-cancel"));
    expect(screen.queryByTestId("leave-confirm")).toBeNull();
    expect(screen.getByRole("button", { name: "release" })).toBeInTheDocument();

    fireEvent.click(screen.getByTestId("nav-people"));
    fireEvent.click(screen.getByTestId("leave-confirm-confirm"));
    expect(screen.queryByRole("button", { name: "release" })).toBeNull();
  });

  it("asks before signing out, and no longer once the screen lets go", () => {
    const { onSignOut } = renderHolding();
    fireEvent.click(screen.getByTestId("account-menu").querySelector("button")!);
    fireEvent.click(screen.getByTestId("menu-signOut"));
    expect(onSignOut).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("leave-confirm-cancel"));

    fireEvent.click(screen.getByRole("button", { name: "release" }));
    fireEvent.click(screen.getByTestId("nav-people"));
    expect(screen.queryByTestId("leave-confirm")).toBeNull();
  });
});
