import { fireEvent, render, screen, within } from "@testing-library/react";
import { ok } from "../../core/result";
import type { Result } from "../../core/result";
import type { AttemptView } from "../../core/service";
import { deferred } from "../../core/ui/testing/deferred";
import { membershipId, playerWorld, schoolId, settle } from "../player/testing/fixture";
import type { PlayerWorld } from "../player/testing/fixture";
import { TestPlayerScreen } from "../player/TestPlayerScreen";
import type { ClassTestsDeps } from "./ClassTestsScreen";
import { ClassTestsScreen } from "./ClassTestsScreen";
import type { ClassTestSummary } from "./status";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const summary = (over: Partial<ClassTestSummary>): ClassTestSummary => ({
  id: "asg_ct1",
  title: "Class test 1",
  instructions: "Answer all.",
  opensAt: "2025-01-01T04:30:00Z",
  closesAt: "2099-01-02T04:30:00Z",
  durationMinutes: 60,
  extraMinutes: 0,
  attemptLimit: 2,
  attemptsUsed: 0,
  openAttemptId: null,
  items: 8,
  window: "open",
  boardRehearsal: false,
  heldSolutions: false,
  serverTime: "2025-01-01T05:00:00Z",
  ...over,
});

type Student = ClassTestsDeps["api"]["student"];

function listDeps(
  world: PlayerWorld,
  list: ClassTestSummary[],
  over: Partial<Student> = {},
): ClassTestsDeps {
  const student: Student = {
    myAssignments: async () => ok(list),
    startAssignment: world.startAssignment,
    completeExamTour: vi.fn(async () => ok(undefined)),
    ...over,
  };
  return { api: { student }, store: world.store, schoolId, membershipId };
}

describe("class tests list", () => {
  it("shows status and window, and resumes an open attempt whatever the window says", async () => {
    const world = playerWorld();
    const navigate = vi.fn();
    const list = [
      summary({
        id: "a1",
        title: "Running late",
        window: "closed",
        attemptsUsed: 1,
        openAttemptId: "att_9",
      }),
      summary({ id: "a2", title: "Next week", window: "not_open" }),
      summary({ id: "a3", title: "Done", window: "open", attemptLimit: 1, attemptsUsed: 1 }),
      summary({ id: "a4", title: "<b>Bold</b>", window: "cancelled" }),
    ];
    render(<ClassTestsScreen deps={listDeps(world, list)} navigate={navigate} />);
    await settle();
    const row = (id: string) => within(screen.getByTestId(`test-${id}`));
    expect(row("a1").getByText("Open")).toBeInTheDocument();
    expect(row("a2").getByText("Upcoming")).toBeInTheDocument();
    expect(row("a2").queryByRole("button")).toBeNull();
    expect(row("a3").getByText("Submitted")).toBeInTheDocument();
    expect(row("a3").queryByRole("button")).toBeNull();
    expect(row("a4").getByText("<b>Bold</b>")).toBeInTheDocument();
    expect(row("a4").getByText("Ended")).toBeInTheDocument();
    fireEvent.click(row("a1").getByRole("button", { name: "Resume" }));
    expect(navigate).toHaveBeenCalledWith({
      name: "exam",
      params: { attemptId: "att_9", examMode: true },
    });
  });

  it("starts only from the details dialog, stores the writer grant and opens the player", async () => {
    const world = playerWorld();
    const navigate = vi.fn();
    const start = vi.fn(world.startAssignment);
    render(
      <ClassTestsScreen
        deps={listDeps(world, [summary({})], { startAssignment: start })}
        navigate={navigate}
      />,
    );
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    expect(start).not.toHaveBeenCalled();
    const dialog = screen.getByTestId("test-details");
    expect(dialog).toHaveTextContent("Attempts used: 0 of 2");
    fireEvent.click(within(dialog).getByTestId("details-start"));
    await settle();
    expect(start).toHaveBeenCalledTimes(1);
    const attemptId = navigate.mock.calls[0]![0].params.attemptId as string;
    expect(navigate).toHaveBeenCalledWith({ name: "exam", params: { attemptId, examMode: true } });
    expect(world.store.data.get(`vx.writerGrant.${attemptId}`)).toContain('"writerEpoch"');
  });

  it("stores the grant of a start that finished after the student left, and does not navigate", async () => {
    const world = playerWorld();
    const navigate = vi.fn();
    const pending = deferred<Result<AttemptView>>();
    const { unmount } = render(
      <ClassTestsScreen
        deps={listDeps(world, [summary({})], { startAssignment: () => pending.promise })}
        navigate={navigate}
      />,
    );
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    fireEvent.click(screen.getByTestId("details-start"));
    unmount();
    pending.resolve(await world.startAssignment(schoolId, "asg_ct1"));
    await settle();
    expect(navigate).not.toHaveBeenCalled();
    expect([...world.store.data.keys()].some((k) => k.startsWith("vx.writerGrant."))).toBe(true);
  });

  it("opens the player with the start's lease when the grant could not be stored", async () => {
    const world = playerWorld();
    const navigate = vi.fn();
    world.store.faults.push({ prefix: "vx.writerGrant.", kind: "fail_set", times: 2 });
    render(<ClassTestsScreen deps={listDeps(world, [summary({})])} navigate={navigate} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    fireEvent.click(screen.getByTestId("details-start"));
    await settle();
    const attemptId = navigate.mock.calls[0]![0].params.attemptId as string;
    render(
      <TestPlayerScreen deps={world.deps} attemptId={attemptId} examMode navigate={vi.fn()} />,
    );
    await settle();
    expect(screen.queryByTestId("lease-lost")).toBeNull();
    expect(screen.getByTestId("exam-storage-failed")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("retry-exam-storage"));
    await settle();
    expect(screen.queryByTestId("exam-storage-failed")).toBeNull();
    expect(world.store.data.get(`vx.writerGrant.${attemptId}`)).toContain(attemptId);
  });

  it("counts the time from the start when the player opens with the start's view", async () => {
    const world = playerWorld();
    const navigate = vi.fn();
    world.store.faults.push({ prefix: "vx.writerGrant.", kind: "fail_set", times: 2 });
    render(<ClassTestsScreen deps={listDeps(world, [summary({})])} navigate={navigate} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    fireEvent.click(screen.getByTestId("details-start"));
    await settle();
    const attemptId = navigate.mock.calls[0]![0].params.attemptId as string;
    await settle(10 * 60000);
    world.refuse("get", { status: 0, code: null });
    render(
      <TestPlayerScreen deps={world.deps} attemptId={attemptId} examMode navigate={vi.fn()} />,
    );
    await settle();
    expect(screen.getByTestId("exam-timer")).toHaveTextContent(/Time left: (50:00|49:5\d)/);
  });

  it("shows a failed start's error on the list", async () => {
    const world = playerWorld();
    const deps = listDeps(world, [summary({})], {
      startAssignment: async () => ({
        ok: false,
        error: { code: "ATTEMPT_LIMIT_REACHED", status: 409 },
      }),
    });
    render(<ClassTestsScreen deps={deps} navigate={vi.fn()} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    fireEvent.click(screen.getByTestId("details-start"));
    await settle();
    expect(screen.getByRole("alert")).toBeInTheDocument();
  });

  it("keeps keyboard focus in the details dialog and the tour, and gives it back on Escape", async () => {
    const world = playerWorld();
    render(<ClassTestsScreen deps={listDeps(world, [summary({})])} navigate={vi.fn()} />);
    await settle();
    const opener = screen.getByRole("button", { name: "Start" });
    opener.focus();
    fireEvent.click(opener);
    const details = screen.getByTestId("test-details");
    const close = within(details).getByRole("button", { name: "Close" });
    expect(close).toHaveFocus();
    fireEvent.keyDown(close, { key: "Tab" });
    expect(
      within(details).getByRole("button", { name: "Replay the exam player tour" }),
    ).toHaveFocus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(close).toHaveFocus();
    fireEvent.click(within(details).getByRole("button", { name: "Replay the exam player tour" }));
    const tour = screen.getByTestId("exam-tour");
    expect(within(tour).getByRole("button", { name: "Next" })).toHaveFocus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab" });
    expect(within(tour).getByRole("button", { name: "Skip tour" })).toHaveFocus();
    fireEvent.keyDown(tour, { key: "Escape" });
    await settle();
    expect(screen.getByTestId("test-details")).toContainElement(
      document.activeElement as HTMLElement,
    );
    fireEvent.keyDown(screen.getByTestId("test-details"), { key: "Escape" });
    expect(screen.queryByTestId("test-details")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("walks the tour and records its completion", async () => {
    const world = playerWorld();
    const deps = listDeps(world, [summary({})]);
    render(<ClassTestsScreen deps={deps} navigate={vi.fn()} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    fireEvent.click(screen.getByRole("button", { name: "Replay the exam player tour" }));
    const tour = screen.getByTestId("exam-tour");
    for (let step = 1; step < 5; step++) {
      expect(tour).toHaveTextContent(`Step ${step} of 5`);
      fireEvent.click(within(tour).getByRole("button", { name: "Next" }));
    }
    fireEvent.click(within(tour).getByRole("button", { name: "Finish tour" }));
    await settle();
    expect(deps.api.student.completeExamTour).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("exam-tour")).toBeNull();
  });
});
