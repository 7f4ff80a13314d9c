import { fireEvent, render, screen } from "@testing-library/react";
import { startClassTest } from "../classTests/startTest";
import { copyPartsPrefix } from "../sync/copyStore";
import { membershipId, playerWorld, schoolId, settle } from "./testing/fixture";
import type { PlayerWorld } from "./testing/fixture";
import { TestPlayerScreen } from "./TestPlayerScreen";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function start(world: PlayerWorld): Promise<string> {
  const started = await startClassTest(
    { api: { student: world }, store: world.store, schoolId, membershipId },
    "asg_ct1",
  );
  if (!started.ok) throw new Error("could not start");
  return started.value;
}

function player(world: PlayerWorld, attemptId: string) {
  return render(
    <TestPlayerScreen deps={world.deps} attemptId={attemptId} examMode navigate={vi.fn()} />,
  );
}

describe("a player that goes while the student types", () => {
  // `units`: a value limit that puts the copy in parts, each part one store call the next
  // player's read could slip in between; `slowMs`: the first part's set lands that late.
  it.each([
    { case: "its copy in one value", units: undefined, slowMs: 0, goesAfterMs: 100 },
    { case: "its copy in parts", units: 300, slowMs: 0, goesAfterMs: 100 },
    { case: "a store slow to write the copy", units: 300, slowMs: 1500, goesAfterMs: 100 },
    { case: "the commit's write under way", units: 300, slowMs: 1500, goesAfterMs: 700 },
  ])(
    "leaves the last keystrokes to the next player of the attempt ($case)",
    async ({ units, slowMs, goesAfterMs }) => {
      const world = playerWorld();
      world.store.valueUnits = units;
      const id = await start(world);
      const first = player(world, id);
      await settle();
      // Nothing typed reaches the service: the next player has it from the device or not at all.
      world.setOnline(false);
      fireEvent.click(screen.getByTestId("nav-q-4"));
      if (slowMs > 0)
        world.store.faults.push({
          prefix: copyPartsPrefix,
          kind: "slow",
          hangMs: slowMs,
          times: 1,
        });
      fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "where" } });
      await settle(goesAfterMs);
      first.unmount();
      world.setOnline(true);
      player(world, id);
      await settle(slowMs + 100);
      fireEvent.click(screen.getByTestId("nav-q-4"));
      expect(screen.getByTestId("answer-blank")).toHaveValue("where");
      await settle(2000);
      expect(world.service.inspect(id)!.record.answers[3]).toEqual({ kind: "text", text: "where" });
    },
  );
});
