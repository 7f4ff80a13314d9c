import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { playerWorld, settle } from "./testing/fixture";
import type { PlayerWorld } from "./testing/fixture";
import { TestPlayerScreen } from "./TestPlayerScreen";

// The timers also move with the clock: user-event waits on a real timer between keys.
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
});
afterEach(() => {
  vi.useRealTimers();
});

// A paper of n questions, alternating one-option and fill-in questions, in one section.
function paper(world: PlayerWorld, n: number): string {
  const { questions } = world.service.seed;
  const single = questions.find((q) => q.body.type === "single_choice")!;
  const blank = questions.find((q) => q.body.type === "fill_blank")!;
  const paper = Array.from({ length: n }, (_, i) => ({
    ...(i % 2 === 0 ? single : blank),
    questionId: `q_key${i}`,
    versionId: `v_key${i}`,
  }));
  return world.createClassTest({
    purpose: "practice",
    assignmentId: null,
    sections: [{ sectionId: "A", questionIds: paper.map((q) => q.questionId) }],
    choiceGroups: [],
    durationMs: null,
    questions: paper,
  });
}

async function openPaper(n: number) {
  const world = playerWorld();
  const id = paper(world, n);
  render(<TestPlayerScreen deps={world.deps} attemptId={id} examMode navigate={vi.fn()} />);
  await settle();
  const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
  return { world, user };
}

const inQuestion = (index: number) =>
  screen.getByTestId(`question-${index}`).contains(document.activeElement) &&
  document.activeElement?.matches("input, textarea, select") === true;

async function tabsTo(user: ReturnType<typeof userEvent.setup>, reached: () => boolean) {
  for (let tabs = 0; tabs <= 300; tabs++) {
    if (reached()) return tabs;
    await user.tab();
  }
  return Infinity;
}

describe("the player by keyboard", () => {
  it.each([8, 200])(
    "opens on the first question's input and reaches the next one from Next in no Tab, with %i questions",
    async (n) => {
      const { user } = await openPaper(n);
      expect(inQuestion(0)).toBe(true);

      screen.getByRole("button", { name: "Next" }).focus();
      await user.keyboard("{Enter}");
      await settle();
      expect(await tabsTo(user, () => inQuestion(1))).toBe(0);
      expect(screen.getByTestId("answer-blank")).toHaveFocus();
    },
  );

  it.each([8, 200])("passes the navigator in one Tab, with %i questions", async (n) => {
    const { user } = await openPaper(n);
    screen.getByTestId("nav-q-1").focus();
    // The navigator's one stop, the flag button, then the question's input.
    expect(await tabsTo(user, () => inQuestion(0))).toBe(2);
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    expect(screen.getByTestId("nav-q-1")).toHaveFocus();
  });

  it("moves within the navigator by arrows, Home and End, and goes to the question chosen", async () => {
    const { user } = await openPaper(8);
    screen.getByTestId("nav-q-1").focus();
    await user.keyboard("{ArrowRight}{ArrowRight}");
    expect(screen.getByTestId("nav-q-3")).toHaveFocus();
    await user.keyboard("{End}");
    expect(screen.getByTestId("nav-q-8")).toHaveFocus();
    await user.keyboard("{Home}{ArrowLeft}");
    expect(screen.getByTestId("nav-q-1")).toHaveFocus();
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowUp}");
    expect(screen.getByTestId("nav-q-2")).toHaveFocus();
    const stops = screen
      .getAllByRole("button", { name: /^Question \d+/ })
      .filter((b) => b.tabIndex === 0);
    expect(stops).toEqual([screen.getByTestId("nav-q-2")]);
    await user.keyboard("{Enter}");
    await settle();
    expect(inQuestion(1)).toBe(true);
  });

  it("keeps the focus on a question when Next takes it to the last one", async () => {
    const { user } = await openPaper(2);
    screen.getByRole("button", { name: "Next" }).focus();
    await user.keyboard("{Enter}");
    await settle();
    expect(screen.getByRole("button", { name: "Next" })).toBeDisabled();
    expect(inQuestion(1)).toBe(true);
    expect(document.activeElement).not.toBe(document.body);
  });

  it("gives the focus to the question's heading when its inputs are locked", async () => {
    const world = playerWorld();
    // A class test this device holds no grant for opens read-only.
    const id = world.createClassTest();
    render(<TestPlayerScreen deps={world.deps} attemptId={id} examMode navigate={vi.fn()} />);
    await settle();
    expect(screen.getByTestId("lease-lost")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: /^Question 1 of/ })).toHaveFocus();
  });
});
