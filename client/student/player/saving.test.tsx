import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import type { AttemptSession } from "../attempt/session";
import { startClassTest } from "../classTests/startTest";
import { membershipId, playerWorld, schoolId, settle } from "./testing/fixture";
import type { PlayerWorld } from "./testing/fixture";
import { TestPlayerScreen } from "./TestPlayerScreen";
import { useDrafts } from "./useDrafts";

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

async function openPlayer(world: PlayerWorld, attemptId: string) {
  const utils = render(
    <TestPlayerScreen deps={world.deps} attemptId={attemptId} examMode navigate={vi.fn()} />,
  );
  await settle();
  return utils;
}

const status = () => screen.getByTestId("save-status");

describe("the save status when the device copy cannot be written", () => {
  const noResponse = { status: 0, code: null };

  it.each<[string, (world: PlayerWorld) => void]>([
    ["the device is offline", (world) => world.setOnline(false)],
    [
      "the service cannot be reached",
      (world) => world.refuse("save", ...Array<typeof noResponse>(20).fill(noResponse)),
    ],
  ])(
    "says nothing is kept while %s, and says kept again once a copy write gets through",
    async (_, cutOff) => {
      const world = playerWorld();
      const id = await start(world);
      await openPlayer(world, id);
      cutOff(world);
      // A full disk, or a keyring gone: every write of the copy is refused.
      world.store.faults.push({ prefix: `vx.answers.${id}`, kind: "fail_set" });
      fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
      await settle();
      expect(status()).toHaveAttribute("data-status", "notKept");
      expect(status()).toHaveTextContent(
        "Not saved on this computer — do not close the app; tell your teacher",
      );
      expect(screen.getByTestId("exam-storage-failed")).toBeInTheDocument();
      expect(screen.queryByText(/answers are kept on this computer/)).toBeNull();

      // Space comes back: the player's own retry writes the copy, with no "Try again".
      world.store.heal();
      await settle(2000);
      expect(world.store.data.get(`vx.answers.${id}`)).toContain('"optionIds":["a"]');
      expect(screen.queryByTestId("exam-storage-failed")).toBeNull();
      expect(status()).toHaveAttribute("data-status", "offline");
      expect(status()).toHaveTextContent("Offline: kept on this computer");
    },
  );

  it("does not alarm the student when the service already has every answer", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    world.store.faults.push(
      { prefix: `vx.answers.${id}`, kind: "fail_set" },
      { prefix: `vx.answers.${id}`, kind: "fail_remove" },
    );
    fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
    await settle();
    expect(world.service.inspect(id)!.record.answers[0]).toEqual({
      kind: "options",
      optionIds: ["a"],
    });
    expect(status()).toHaveAttribute("data-status", "unsaved");
  });
});

describe("the pointer that brings the student back after a restart", () => {
  it("is written once the store works again when it was refused at the opening", async () => {
    const world = playerWorld();
    const id = await start(world);
    world.store.faults.push({ prefix: "vx.desktop.activeAttempt", kind: "fail_set" });
    await openPlayer(world, id);
    expect(world.store.data.has("vx.desktop.activeAttempt")).toBe(false);
    world.store.heal();
    await settle(4000);
    expect(world.store.data.get("vx.desktop.activeAttempt")).toContain(id);
  });
});

describe("text typed within the commit delay", () => {
  it("is on this computer 150 ms after the last key, unsent until the pause, and back after a power cut", async () => {
    const world = playerWorld();
    const id = await start(world);
    const first = await openPlayer(world, id);
    fireEvent.click(screen.getByTestId("nav-q-4"));
    fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "wher" } });
    await settle(100);
    fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "where" } });
    await settle(150);
    expect(world.store.data.get(`vx.answers.${id}`)).toContain('"text":"where"');
    expect(world.service.inspect(id)!.record.answers[3]).toBeNull();

    // The power goes now: nothing the player does on its way out gets through.
    world.setOnline(false);
    world.store.faults.push({ prefix: "", kind: "fail_set" }, { prefix: "", kind: "fail_remove" });
    first.unmount();
    await settle();
    world.store.heal();
    world.setOnline(true);

    await openPlayer(world, id);
    fireEvent.click(screen.getByTestId("nav-q-4"));
    expect(screen.getByTestId("answer-blank")).toHaveValue("where");
    await settle(2000);
    expect(world.service.inspect(id)!.record.answers[3]).toEqual({ kind: "text", text: "where" });
  });

  it("keeps reaching this computer while the keys never pause", async () => {
    const session = {
      stageAnswer: vi.fn(),
      answer: vi.fn(async () => true),
      keepDrafts: vi.fn(async () => true),
    };
    const { result } = renderHook(() => useDrafts(session as unknown as AttemptSession, () => {}));
    for (let k = 1; k <= 25; k++) {
      act(() => result.current.type(5, "x".repeat(k)));
      await settle(100);
    }
    // 2.5 s of keys 100 ms apart: kept every second, committed only after the pause.
    expect(session.keepDrafts).toHaveBeenCalledTimes(2);
    expect(session.answer).not.toHaveBeenCalled();
    await settle(150);
    expect(session.keepDrafts).toHaveBeenCalledTimes(3);
  });
});
