import { act, render, screen } from "@testing-library/react";
import { FIRST_ROWS, MORE_ROWS, useGrowingList } from "./useGrowingList";

function List({ rows, query }: { rows: readonly number[]; query: string }) {
  const shown = useGrowingList(rows, query);
  return <p data-testid="shown">{shown.length}</p>;
}

const shown = () => Number(screen.getByTestId("shown").textContent);
const rowsOf = (n: number) => Array.from({ length: n }, (_, i) => i);
// Each step renders before it sets the next one, so the tasks run one act at a time.
function drain() {
  while (vi.getTimerCount() > 0) act(() => vi.runOnlyPendingTimers());
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("a growing list", () => {
  it("shows the first rows at once and the rest a step per task, to the end", () => {
    const total = FIRST_ROWS + 2 * MORE_ROWS + 7;
    render(<List rows={rowsOf(total)} query="" />);
    expect(shown()).toBe(FIRST_ROWS);
    act(() => vi.advanceTimersByTime(0));
    expect(shown()).toBe(FIRST_ROWS + MORE_ROWS);
    drain();
    expect(shown()).toBe(total);
  });

  it("starts from the top for a new search, and keeps its rows for a fresh read", () => {
    const { rerender } = render(<List rows={rowsOf(500)} query="" />);
    drain();
    rerender(<List rows={rowsOf(501)} query="" />);
    expect(shown()).toBe(501);
    rerender(<List rows={rowsOf(400)} query="a" />);
    expect(shown()).toBe(FIRST_ROWS);
    drain();
    expect(shown()).toBe(400);
  });

  it("shows a short list whole with nothing left to do", () => {
    render(<List rows={rowsOf(3)} query="" />);
    expect(shown()).toBe(3);
    expect(vi.getTimerCount()).toBe(0);
  });
});
