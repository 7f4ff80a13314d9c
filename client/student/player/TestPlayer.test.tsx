import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { LabMonitorState } from "../integrity/monitor";
import { startClassTest } from "../classTests/startTest";
import type { Answer } from "../../shared/model/types";
import { reviewKey } from "./reviewFlags";
import { membershipId, playerWorld, schoolId, settle } from "./testing/fixture";
import type { PlayerWorld } from "./testing/fixture";
import { TestPlayerScreen } from "./TestPlayerScreen";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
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
  const navigate = vi.fn();
  const utils = render(
    <TestPlayerScreen deps={world.deps} attemptId={attemptId} examMode navigate={navigate} />,
  );
  await settle();
  return { navigate, ...utils };
}

const go = (n: number) => fireEvent.click(screen.getByTestId(`nav-q-${n}`));
const saved = (world: PlayerWorld, id: string, index: number) =>
  world.service.inspect(id)!.record.answers[index];

describe("answer inputs", () => {
  it.each<[string, number, () => void, Answer]>([
    [
      "one option",
      1,
      () => fireEvent.click(screen.getByRole("radio", { name: /^B/ })),
      { kind: "options", optionIds: ["b"] },
    ],
    [
      "several options",
      2,
      () => {
        fireEvent.click(screen.getByRole("checkbox", { name: /^D/ }));
        fireEvent.click(screen.getByRole("checkbox", { name: /^B/ }));
      },
      { kind: "options", optionIds: ["b", "d"] },
    ],
    [
      "true or false",
      3,
      () => fireEvent.click(screen.getByRole("radio", { name: "False" })),
      { kind: "boolean", value: false },
    ],
    [
      "a blank",
      4,
      () => fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: " where" } }),
      { kind: "text", text: " where" },
    ],
    [
      "a match",
      5,
      () => fireEvent.change(screen.getByTestId("match-2"), { target: { value: "4" } }),
      { kind: "pairs", pairs: [{ leftId: "2", rightId: "4" }] },
    ],
    [
      "a written answer",
      6,
      () => fireEvent.change(screen.getByTestId("answer-written"), { target: { value: "state" } }),
      { kind: "text", text: "state" },
    ],
    [
      "a program",
      7,
      () =>
        fireEvent.change(screen.getByTestId("answer-program"), {
          target: { value: "<h1>Hi</h1>" },
        }),
      { kind: "text", text: "<h1>Hi</h1>" },
    ],
  ])("%s reaches the service as the right answer", async (_, n, act, expected) => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(n);
    act();
    await settle(600);
    expect(saved(world, id, n - 1)).toEqual(expected);
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "saved");
  });

  it("counts the answer in its section tab at once", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    const tab = within(screen.getByTestId("section-tabs")).getAllByRole("tab")[0]!;
    const before = tab.textContent;
    go(1);
    fireEvent.click(screen.getByRole("radio", { name: /^B/ }));
    await settle();
    expect(tab.textContent).not.toBe(before);
  });

  it("disables the other options once the selections are used up, and a cleared choice is no answer", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(2);
    expect(screen.getByTestId("select-exactly")).toHaveTextContent("Select exactly 2 options.");
    fireEvent.click(screen.getByRole("checkbox", { name: /^A/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /^C/ }));
    await settle();
    expect(screen.getByRole("checkbox", { name: /^E/ })).toBeDisabled();
    expect(screen.getByRole("checkbox", { name: /^A/ })).toBeEnabled();
    fireEvent.click(screen.getByRole("checkbox", { name: /^A/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /^C/ }));
    await settle();
    expect(saved(world, id, 1)).toBeNull();
  });

  it("starts a program with its starter code", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(7);
    expect(screen.getByTestId("answer-program")).toHaveValue("<body>\n</body>");
    expect(screen.getByText("Your program (html)")).toBeInTheDocument();
  });
});

describe("typed answers", () => {
  it("are committed 600 ms after the last keystroke and survive moving away meanwhile", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(4);
    fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "wh" } });
    await settle(400);
    fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "whe" } });
    await settle(400);
    expect(saved(world, id, 3)).toBeNull();
    go(1);
    go(4);
    expect(screen.getByTestId("answer-blank")).toHaveValue("whe");
    await settle(200);
    expect(saved(world, id, 3)).toEqual({ kind: "text", text: "whe" });
  });

  it("are committed as soon as the field loses focus", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(4);
    const field = screen.getByTestId("answer-blank");
    fireEvent.change(field, { target: { value: "where" } });
    fireEvent.blur(field);
    await settle(100);
    expect(saved(world, id, 3)).toEqual({ kind: "text", text: "where" });
  });

  it("are committed to the device copy when the player is left before the pause ends", async () => {
    const world = playerWorld();
    const id = await start(world);
    const { unmount } = await openPlayer(world, id);
    go(6);
    fireEvent.change(screen.getByTestId("answer-written"), {
      target: { value: "sessions keep state" },
    });
    world.setOnline(false);
    unmount();
    await settle();
    expect(world.store.data.get(`vx.answers.${id}`)).toContain("sessions keep state");
  });
});

describe("the countdown", () => {
  it.each([30, 10, 5])(
    "announces %i minutes left once, when the remaining time crosses it",
    async (minutes) => {
      const world = playerWorld();
      const id = world.createClassTest({ durationMs: minutes * 60000 + 1500 });
      await openPlayer(world, id);
      expect(screen.getByTestId("timer-notice")).toHaveTextContent("");
      await settle(2000);
      expect(screen.getByTestId("timer-notice")).toHaveTextContent(`${minutes} minutes left.`);
      expect(screen.getByTestId("exam-timer")).toHaveTextContent(
        `Time left: ${String(minutes).padStart(2, "0")}:00`,
      );
    },
  );

  it("keeps counting down while the student moves between questions faster than once a second", async () => {
    const world = playerWorld();
    const id = world.createClassTest({ durationMs: 10 * 60000 });
    await openPlayer(world, id);
    expect(screen.getByTestId("exam-timer")).toHaveTextContent("Time left: 10:00");
    for (const n of [2, 3, 4, 5, 6]) {
      await settle(600);
      go(n);
    }
    expect(screen.getByTestId("exam-timer")).toHaveTextContent("Time left: 09:57");
  });

  it("says time is up at zero and leaves for the receipt", async () => {
    const world = playerWorld();
    const id = world.createClassTest({ durationMs: 1500 });
    const { navigate } = await openPlayer(world, id);
    await settle(2000);
    expect(screen.getByTestId("timer-notice")).toHaveTextContent("Time is up.");
    await settle(1000);
    expect(navigate).toHaveBeenCalledWith({
      name: "receipt",
      params: { attemptId: id, purpose: "assignment" },
    });
  });
});

describe("the deadline check", () => {
  it("keeps the player open and answering when the clock jumps past the deadline while offline", async () => {
    const world = playerWorld();
    let jump = 0;
    world.deps.now = () => Date.now() + jump;
    const id = await start(world);
    const { navigate } = await openPlayer(world, id);
    world.setOnline(false);
    jump = 2 * 3600000;
    await settle(3000);
    expect(navigate).not.toHaveBeenCalled();
    expect(world.store.data.get("vx.desktop.activeAttempt")).toContain(id);
    expect(screen.getByTestId("deadline-unconfirmed")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("radio", { name: /^B/ }));
    await settle();
    expect(world.store.data.get(`vx.answers.${id}`)).toContain('"optionIds":["b"]');
    world.setOnline(true);
    await settle(10000);
    expect(navigate).not.toHaveBeenCalled();
    expect(screen.queryByTestId("deadline-unconfirmed")).toBeNull();
    expect(screen.getByTestId("exam-timer")).toHaveTextContent(/Time left: 5\d:\d\d/);
    expect(saved(world, id, 0)).toEqual({ kind: "options", optionIds: ["b"] });
  });
});

describe("lab mode", () => {
  function fakeMonitor() {
    let listener: (state: LabMonitorState) => void = () => {};
    const monitor = {
      state: { active: true, warning: false, exits: 0, storageFailed: false } as LabMonitorState,
      subscribe(l: (state: LabMonitorState) => void) {
        listener = l;
        l(monitor.state);
        return () => {};
      },
      enter: async () => ({ ok: true }),
      resume: vi.fn(),
      exit: vi.fn(),
      publish(change: Partial<LabMonitorState>) {
        monitor.state = { ...monitor.state, ...change };
        act(() => listener(monitor.state));
      },
    };
    return monitor;
  }

  it("tells the student when the monitor could not keep its note on this computer", async () => {
    const world = playerWorld();
    const monitor = fakeMonitor();
    world.deps.labMonitor = () => monitor;
    const id = await start(world);
    await openPlayer(world, id);
    expect(screen.getByTestId("lab-mode")).toBeInTheDocument();
    expect(screen.queryByTestId("lab-storage-failed")).toBeNull();
    monitor.publish({ storageFailed: true });
    expect(screen.getByTestId("lab-storage-failed")).toBeInTheDocument();
    monitor.publish({ storageFailed: false });
    expect(screen.queryByTestId("lab-storage-failed")).toBeNull();
  });
});

describe("review flags", () => {
  it("are kept on the device and come back with the attempt", async () => {
    const world = playerWorld();
    const id = await start(world);
    const first = await openPlayer(world, id);
    go(3);
    fireEvent.click(screen.getByTestId("flag-review"));
    await settle();
    expect(JSON.parse(world.store.data.get(reviewKey(id))!)).toEqual({
      flagged: [2],
      visited: [0, 2],
    });
    first.unmount();
    await settle();
    await openPlayer(world, id);
    expect(screen.getByTestId("nav-q-3")).toHaveAccessibleName("Question 3, flagged for review");
    expect(screen.getByTestId("nav-q-1")).toHaveAccessibleName("Question 1, seen but not answered");
    expect(screen.getByTestId("nav-q-2")).toHaveAccessibleName("Question 2, not answered");
  });
  it("are not written over when the store cannot read them at first", async () => {
    const world = playerWorld();
    const id = await start(world);
    world.store.data.set(reviewKey(id), JSON.stringify({ flagged: [2], visited: [0, 2] }));
    world.store.faults.push({ prefix: reviewKey(id), kind: "fail_get", times: 1 });
    await openPlayer(world, id);
    go(2);
    await settle();
    expect(JSON.parse(world.store.data.get(reviewKey(id))!)).toEqual({
      flagged: [2],
      visited: [0, 2],
    });
    await settle(3000);
    expect(screen.getByTestId("nav-q-3")).toHaveAccessibleName("Question 3, flagged for review");
    expect(JSON.parse(world.store.data.get(reviewKey(id))!)).toEqual({
      flagged: [2],
      visited: [0, 1, 2],
    });
  });
});

describe("writer lease", () => {
  it("shows the take-over screen once another device took the test, and saves again after taking it back", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    world.service.otherDeviceTakeOver(id);
    fireEvent.click(screen.getByRole("radio", { name: /^C/ }));
    await settle();
    const notice = screen.getByTestId("lease-lost");
    expect(notice).toHaveTextContent(
      "This test is now being answered on another device. Answers here are not saved.",
    );
    expect(screen.getByTestId("save-status")).toHaveTextContent("Saving stopped");
    expect(screen.getByRole("radio", { name: /^A/ })).toBeDisabled();
    fireEvent.click(within(notice).getByRole("button", { name: "Continue on this computer" }));
    await settle();
    expect(screen.queryByTestId("lease-lost")).toBeNull();
    expect(saved(world, id, 0)).toEqual({ kind: "options", optionIds: ["c"] });
  });

  it("opens read-only on a device without the grant", async () => {
    const world = playerWorld();
    const id = world.createClassTest();
    await openPlayer(world, id);
    expect(screen.getByTestId("lease-lost")).toHaveTextContent("This test is read-only here.");
    expect(screen.getByTestId("submit-exam")).toBeDisabled();
  });
});

describe("closed elsewhere", () => {
  it("locks the inputs at once and reaches the receipt through network blips", async () => {
    const world = playerWorld();
    const id = await start(world);
    const { navigate } = await openPlayer(world, id);
    world.service.submit(schoolId, id, membershipId);
    world.refuse("receipt", { status: 0, code: null });
    world.refuse("get", { status: 0, code: null });
    fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
    await settle();
    expect(screen.getByRole("radio", { name: /^B/ })).toBeDisabled();
    expect(
      screen.getByText("This test is closed. No more answers can be saved."),
    ).toBeInTheDocument();
    expect(screen.getByTestId("submit-exam")).toBeDisabled();
    expect(navigate).not.toHaveBeenCalled();
    await settle(5000);
    expect(navigate).toHaveBeenCalledWith({
      name: "receipt",
      params: { attemptId: id, purpose: "assignment" },
    });
  });
});

describe("a paper changed under the player", () => {
  it("shows an answer whose question was removed, copies it, and is saved once the student is done", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    world.setOnline(false);
    go(4);
    const field = screen.getByTestId("answer-blank");
    fireEvent.change(field, { target: { value: "where" } });
    fireEvent.blur(field);
    await settle();
    world.service.changeItems(id, { kind: "remove", index: 3 });
    world.setOnline(true);
    await settle();
    const notice = screen.getByTestId("exam-not-kept");
    expect(notice).toHaveTextContent("A question you answered was removed. Your answer:");
    expect(within(notice).getByTestId("not-kept-0")).toHaveTextContent("where");
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "unsaved");
    fireEvent.click(within(notice).getByTestId("not-kept-copy-0"));
    await settle();
    expect(writeText).toHaveBeenCalledWith("where");
    fireEvent.click(within(notice).getByTestId("not-kept-done"));
    await settle();
    expect(screen.queryByTestId("exam-not-kept")).toBeNull();
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "saved");
    Reflect.deleteProperty(navigator, "clipboard");
  });
});

describe("submitting", () => {
  it("keeps the test open while an answer waits offline and says why", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    world.setOnline(false);
    fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
    await settle();
    expect(screen.getByTestId("save-status")).toHaveTextContent("Offline: kept on this computer");
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    expect(screen.getByTestId("finish-answered")).toHaveTextContent("1 of 8 questions answered.");
    fireEvent.click(screen.getByTestId("submit-final"));
    await settle();
    expect(screen.queryByTestId("submit-confirm")).toBeNull();
    expect(screen.getByTestId("submit-problem")).toHaveTextContent(
      "Could not submit. Some answers are not saved yet; reconnect and try again.",
    );
    expect(world.service.inspect(id)!.record.state).toBe("in_progress");
  });

  it("names refused answers, never says saved while one is set aside, and words a refused submit's own error", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    world.refuse("save", { status: 422, code: "ANSWER_INVALID" });
    fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
    await settle();
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "unsaved");
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    expect(screen.getByTestId("finish-refused")).toHaveTextContent("questions 1.");
    fireEvent.click(screen.getByRole("radio", { name: /^B/ }));
    fireEvent.click(screen.getByTestId("keep-working"));
    fireEvent.click(screen.getByRole("radio", { name: /^B/ }));
    await settle();
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "saved");
    world.refuse("submit", { status: 503, code: "SERVICE_UNAVAILABLE" });
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    expect(screen.queryByTestId("finish-refused")).toBeNull();
    fireEvent.click(screen.getByTestId("submit-final"));
    await settle();
    const problem = screen.getByTestId("submit-problem");
    expect(problem).not.toHaveTextContent("Some answers are not saved yet");
    expect(problem).toHaveTextContent("The service is busy. Try again shortly.");
  });

  it.each([
    ["a single choice", 1, /^A/],
    ["true or false", 3, "True"],
  ])("a refused %s says which question and why, and can be cleared", async (_, n, option) => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    go(n);
    world.refuse("save", { status: 422, code: "ANSWER_INVALID" });
    fireEvent.click(screen.getByRole("radio", { name: option }));
    await settle();
    expect(screen.getByTestId("answer-refused")).toHaveTextContent(
      `did not accept your answer to question ${n}`,
    );
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    fireEvent.click(screen.getByTestId("submit-final"));
    await settle();
    const problem = screen.getByTestId("submit-problem");
    expect(problem).toHaveTextContent(`did not accept the answer to question ${n}`);
    expect(problem).not.toHaveTextContent("reconnect");
    fireEvent.click(screen.getByTestId("clear-refused"));
    await settle();
    expect(screen.queryByTestId("answer-refused")).toBeNull();
    expect(screen.getByRole("radio", { name: option })).not.toBeChecked();
    expect(screen.getByTestId("save-status")).toHaveAttribute("data-status", "saved");
    expect(saved(world, id, n - 1)).toBeNull();
  });

  it("keeps keyboard focus in the dialog and gives it back to Submit on Escape", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    const opener = screen.getByTestId("submit-exam");
    opener.focus();
    fireEvent.click(opener);
    await settle();
    const dialog = screen.getByTestId("submit-confirm");
    expect(screen.getByTestId("keep-working")).toHaveFocus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab" });
    expect(screen.getByTestId("submit-final")).toHaveFocus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(screen.getByTestId("keep-working")).toHaveFocus();
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(screen.queryByTestId("submit-confirm")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("submits, clears the pointer and flags, and goes to the receipt", async () => {
    const world = playerWorld();
    const id = await start(world);
    const { navigate } = await openPlayer(world, id);
    expect(world.store.data.get("vx.desktop.activeAttempt")).toContain(id);
    fireEvent.click(screen.getByRole("radio", { name: /^A/ }));
    await settle();
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    fireEvent.click(screen.getByTestId("first-unanswered"));
    expect(screen.getByTestId("question-1")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("submit-exam"));
    await settle();
    fireEvent.click(screen.getByTestId("submit-final"));
    await settle();
    expect(navigate).toHaveBeenCalledWith({
      name: "receipt",
      params: { attemptId: id, purpose: "assignment" },
    });
    expect(world.service.inspect(id)!.record.state).toBe("submitted");
    expect(world.store.data.has("vx.desktop.activeAttempt")).toBe(false);
    expect(world.store.data.has(reviewKey(id))).toBe(false);
  });
});

describe("opening", () => {
  it("renders the service's texts as text, never as markup", async () => {
    const world = playerWorld();
    world.service.seed.questions[0]!.stem = '<img src="x" onerror="alert(1)">Pick one';
    const id = await start(world);
    const { container } = await openPlayer(world, id);
    expect(container.querySelector("img")).toBeNull();
    expect(screen.getByText('<img src="x" onerror="alert(1)">Pick one')).toBeInTheDocument();
  });

  it.each([
    ["a choice question without options", { type: "single_choice" }],
    ["a question of a type this app does not know", { type: "essay", options: 3 }],
    [
      "a matching question whose lists are not lists",
      { type: "matching_set", left: "x", right: null },
    ],
  ])("shows %s as unreadable and keeps the rest of the test working", async (_, body) => {
    const world = playerWorld();
    const id = await start(world);
    world.service.attempts.get(id)!.questions[0]!.body = body as never;
    await openPlayer(world, id);
    expect(screen.getByTestId("question-unreadable")).toBeInTheDocument();
    go(2);
    fireEvent.click(screen.getByRole("checkbox", { name: /^A/ }));
    await settle();
    expect(saved(world, id, 1)).toEqual({ kind: "options", optionIds: ["a"] });
  });

  it("clears the records of an attempt that is already closed and goes to its receipt", async () => {
    const world = playerWorld();
    const id = await start(world);
    world.store.data.set(`vx.answers.${id}`, "{}");
    world.store.data.set("vx.openAttempt", JSON.stringify({ attemptId: id, schoolId }));
    world.store.data.set(reviewKey(id), JSON.stringify({ flagged: [1], visited: [] }));
    world.service.submit(schoolId, id, membershipId);
    const { navigate } = await openPlayer(world, id);
    expect(navigate).toHaveBeenCalledWith({
      name: "receipt",
      params: { attemptId: id, purpose: "assignment" },
    });
    for (const key of [
      `vx.answers.${id}`,
      `vx.writerGrant.${id}`,
      "vx.openAttempt",
      reviewKey(id),
    ]) {
      expect(world.store.data.has(key)).toBe(false);
    }
  });

  it("settles the exam mode of a route that did not give one", async () => {
    const world = playerWorld();
    const id = await start(world);
    const navigate = vi.fn();
    render(<TestPlayerScreen deps={world.deps} attemptId={id} navigate={navigate} />);
    await settle();
    expect(navigate).toHaveBeenCalledWith({
      name: "exam",
      params: { attemptId: id, examMode: true },
    });
  });
});

describe("reading preferences", () => {
  const stored = () => JSON.parse(localStorage.getItem("vx.reading.v1") ?? "null") as unknown;
  const pressed = (id: string) => screen.getByTestId(id).getAttribute("aria-pressed");

  it("open as stored, mark the player body and not the page, and store every change at once", async () => {
    localStorage.setItem("vx.reading.v1", JSON.stringify({ size: 130, contrast: true }));
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    const body = screen.getByTestId("player-body");
    expect(body).toHaveAttribute("data-text-size", "130");
    expect(body).toHaveAttribute("data-contrast", "high");
    expect(pressed("reading-size-130")).toBe("true");
    expect(pressed("reading-contrast")).toBe("true");
    expect(document.documentElement).not.toHaveAttribute("data-text-size");
    expect(document.documentElement).not.toHaveAttribute("data-contrast");

    fireEvent.click(screen.getByTestId("reading-size-115"));
    expect(body).toHaveAttribute("data-text-size", "115");
    expect(stored()).toEqual({ size: 115, contrast: true });

    fireEvent.click(screen.getByTestId("reading-size-100"));
    fireEvent.click(screen.getByTestId("reading-contrast"));
    expect(body).not.toHaveAttribute("data-text-size");
    expect(body).not.toHaveAttribute("data-contrast");
    expect(pressed("reading-size-100")).toBe("true");
    expect(stored()).toEqual({ size: 100, contrast: false });
  });

  it("carry over to the next player opened", async () => {
    const world = playerWorld();
    const id = await start(world);
    const first = await openPlayer(world, id);
    expect(screen.getByTestId("player-body")).not.toHaveAttribute("data-text-size");
    fireEvent.click(screen.getByTestId("reading-size-130"));
    first.unmount();
    await settle();
    await openPlayer(world, id);
    expect(screen.getByTestId("player-body")).toHaveAttribute("data-text-size", "130");
    expect(pressed("reading-size-130")).toBe("true");
  });

  it("keep working, for this session only, when web storage refuses writes", async () => {
    const world = playerWorld();
    const id = await start(world);
    await openPlayer(world, id);
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      fireEvent.click(screen.getByTestId("reading-contrast"));
      expect(screen.getByTestId("player-body")).toHaveAttribute("data-contrast", "high");
      expect(localStorage.getItem("vx.reading.v1")).toBeNull();
    } finally {
      setItem.mockRestore();
    }
  });
});
