import { render, screen } from "@testing-library/react";
import { PlayerExtensionsContext, type PlayerExtensions } from "../player/extensions";
import { playerWorld, settle } from "../player/testing/fixture";
import { TestPlayerScreen } from "../player/TestPlayerScreen";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

const tools: PlayerExtensions = {
  QuestionTools: ({ item }) => <span data-testid="tools">{item.questionId}</span>,
  PracticeLeave: () => <span data-testid="leave" />,
};

async function open(attemptId: string, finishOnly = false) {
  const world = playerWorld();
  const id = attemptId === "class" ? world.createClassTest() : attemptId;
  render(
    <PlayerExtensionsContext.Provider value={tools}>
      <TestPlayerScreen
        deps={world.deps}
        attemptId={id}
        examMode
        navigate={vi.fn()}
        finishOnly={finishOnly}
      />
    </PlayerExtensionsContext.Provider>,
  );
  await settle();
}

describe("practice tools in the player", () => {
  it.each([
    ["a practice attempt", "att_p1", false, true],
    ["a class test", "class", false, false],
    ["a practice finished from the update screen", "att_p1", true, false],
  ])("%s: shown %s", async (_case, attemptId, finishOnly, shown) => {
    await open(attemptId, finishOnly);
    await settle();
    expect(screen.getByTestId("exam")).toBeInTheDocument();
    expect(screen.queryByTestId("tools") !== null).toBe(shown);
    expect(screen.queryByTestId("leave") !== null).toBe(shown);
    if (shown) expect(screen.getByTestId("tools")).toHaveTextContent("q_sc1");
  });
});
