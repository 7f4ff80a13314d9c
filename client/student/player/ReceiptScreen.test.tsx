import { render, screen } from "@testing-library/react";
import { ReceiptScreen } from "./ReceiptScreen";
import { membershipId, playerWorld, schoolId, settle } from "./testing/fixture";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("receipt", () => {
  it("waits while the test is still closing, then shows the receipt", async () => {
    const world = playerWorld();
    const id = world.createClassTest();
    world.refuse("receipt", { status: 409, code: "NOT_READY" }, { status: 409, code: "NOT_READY" });
    world.service.submit(schoolId, id, membershipId);
    render(
      <ReceiptScreen deps={world.deps} attemptId={id} purpose="assignment" navigate={vi.fn()} />,
    );
    await settle();
    const closing = screen.getByTestId("receipt-closing");
    expect(closing).toHaveTextContent("The test is still closing.");
    expect(closing).not.toHaveTextContent("question bank");
    await settle(2000);
    expect(screen.getByTestId("receipt-closing")).toBeInTheDocument();
    await settle(4000);
    expect(screen.getByTestId("receipt-code")).toHaveTextContent(/\S/);
    expect(screen.getByTestId("receipt-summary")).toHaveTextContent("0 of 8 answered");
    expect(screen.getByTestId("receipt-counted")).toHaveTextContent("Questions that count:");
    expect(screen.getByTestId("receipt-results")).toBeInTheDocument();
  });

  it("removes what this computer kept of the closed attempt, which a failing store had left", async () => {
    const world = playerWorld();
    const id = world.createClassTest();
    const kept = [`vx.answers.${id}`, `vx.writerGrant.${id}`, `vx.review.${id}`, "vx.openAttempt"];
    for (const key of kept) world.store.data.set(key, JSON.stringify({ attemptId: id }));
    world.store.data.set("vx.desktop.activeAttempt", JSON.stringify({ schoolId, attemptId: id }));
    world.service.submit(schoolId, id, membershipId);
    render(
      <ReceiptScreen deps={world.deps} attemptId={id} purpose="assignment" navigate={vi.fn()} />,
    );
    await settle();
    expect(screen.getByTestId("receipt-code")).toBeInTheDocument();
    for (const key of [...kept, "vx.desktop.activeAttempt"])
      expect(world.store.data.has(key)).toBe(false);
  });

  it("shows other failures with a retry, and no counted line without choice groups", async () => {
    const world = playerWorld();
    const id = world.createClassTest({ choiceGroups: [] });
    world.service.submit(schoolId, id, membershipId);
    world.refuse("receipt", { status: 0, code: null });
    render(
      <ReceiptScreen deps={world.deps} attemptId={id} purpose="assignment" navigate={vi.fn()} />,
    );
    await settle();
    screen.getByRole("button", { name: "Try again" }).click();
    await settle();
    expect(screen.getByTestId("receipt-summary")).toBeInTheDocument();
    expect(screen.queryByTestId("receipt-counted")).toBeNull();
  });
});
