import { configure, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { mountOnDemo } from "../../demo/testing/mount";
import { LedgerScreen } from "./LedgerScreen";

async function openLedger(assignmentId = "asg_11b_db") {
  const mounted = await mountOnDemo(() => (
    <LedgerScreen route={{ name: "ledger", params: { assignmentId } }} navigate={vi.fn()} />
  ));
  await screen.findByTestId("ledger-mem_stu_5");
  return mounted;
}

const card = (membershipId: string) => within(screen.getByTestId(`ledger-${membershipId}`));

// Driven key by key over a whole demo school: slow on a busy machine, so longer limits.
configure({ asyncUtilTimeout: 5000 });

describe("the attempt ledger", { timeout: 30000 }, () => {
  it("shows each student's attempts, extension, retakes and voids", async () => {
    await openLedger();
    expect(screen.getByText("XI Unit test 1")).toBeInTheDocument();
    // Names come from a read of their own, after the ledger.
    await waitFor(() =>
      expect(card("mem_stu_5").getByRole("heading")).toHaveTextContent("Vedant Kale"),
    );
    expect(card("mem_stu_5").getByText("0 of 1 attempt left · 0 retakes")).toBeInTheDocument();
    expect(card("mem_stu_5").getByTestId("retake-mem_stu_5")).toBeInTheDocument();
    expect(card("mem_stu_6").getByText("0 of 1 attempt left · 1 retake")).toBeInTheDocument();
    expect(card("mem_stu_6").getAllByText(/^Attempt \d$/)).toHaveLength(2);
    expect(card("mem_stu_7").getByText("Closes 20 min later")).toBeInTheDocument();
    expect(card("mem_stu_7").queryByTestId("retake-mem_stu_7")).toBeNull();
    expect(card("mem_stu_8").getByText("Void: Integrity concern")).toBeInTheDocument();
    expect(card("mem_stu_8").getByText("1 of 1 attempt left · 0 retakes")).toBeInTheDocument();
  });

  it("extends a close time only with a reason and whole minutes up to 240", async () => {
    const user = userEvent.setup();
    const demo = await openLedger();
    await user.click(screen.getByTestId("extend-mem_stu_5"));
    const minutes = screen.getByTestId("extend-minutes-mem_stu_5");
    expect(minutes).toHaveValue("15");
    const confirm = screen.getByTestId("confirm-extend-mem_stu_5");
    expect(confirm).toBeDisabled();
    await user.selectOptions(screen.getByTestId("reason-mem_stu_5"), "school_event");
    await user.clear(minutes);
    await user.type(minutes, "241");
    expect(confirm).toBeDisabled();
    await user.clear(minutes);
    await user.type(minutes, "30");
    await user.click(confirm);
    await waitFor(() =>
      expect(card("mem_stu_5").getByText("Closes 30 min later")).toBeInTheDocument(),
    );
    expect(screen.queryByTestId("extend-minutes-mem_stu_5")).toBeNull();
    expect(demo.requests.filter((r) => r.endsWith("/extensions"))).toHaveLength(1);
  });

  it("voids a submitted attempt, which takes the retake offer away, and grants a retake", async () => {
    const user = userEvent.setup();
    await openLedger();
    const attempt = card("mem_stu_5").getByTestId(/^attempt-/);
    const attemptId = attempt.dataset.testid!.slice("attempt-".length);
    await user.click(screen.getByTestId(`void-${attemptId}`));
    expect(screen.getByText(/A voided attempt no longer counts/)).toBeInTheDocument();
    expect(screen.getByTestId(`confirm-void-${attemptId}`)).toBeDisabled();
    await user.selectOptions(
      screen.getByTestId(`void-reason-${attemptId}`),
      "administrative_error",
    );
    await user.click(screen.getByTestId(`confirm-void-${attemptId}`));
    await waitFor(() =>
      expect(card("mem_stu_5").getByText("Void: Administrative error")).toBeInTheDocument(),
    );
    expect(card("mem_stu_5").getByText("1 of 1 attempt left · 0 retakes")).toBeInTheDocument();
    expect(screen.queryByTestId("retake-mem_stu_5")).toBeNull();

    await user.click(screen.getByTestId("retake-mem_stu_6"));
    await user.selectOptions(screen.getByTestId("reason-mem_stu_6"), "technical_issue");
    await user.click(screen.getByTestId("confirm-retake-mem_stu_6"));
    await waitFor(() =>
      expect(card("mem_stu_6").getByText("1 of 1 attempt left · 2 retakes")).toBeInTheDocument(),
    );
  });

  it("shows the service's refusal for a class the teacher does not teach", async () => {
    await mountOnDemo(() => (
      <LedgerScreen
        route={{ name: "ledger", params: { assignmentId: "asg_12a_rev" } }}
        navigate={vi.fn()}
      />
    ));
    expect(await screen.findByTestId("permission-note")).toBeInTheDocument();
  });
});
