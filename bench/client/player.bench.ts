import {
  act,
  cleanup,
  fireEvent,
  render,
  screen,
  waitFor,
} from "@testing-library/react";
import { Profiler, createElement } from "react";
import { ok } from "../../client/core/result";
import {
  defaultAttemptSeed,
  type DemoQuestion,
} from "../../client/demo/attempts/seed";
import { DemoAttemptService } from "../../client/demo/attempts/service";
import { FaultyStore } from "../../client/demo/attempts/faultyStore";
import type { PlayerDeps } from "../../client/student/player/deps";
import { TestPlayerScreen } from "../../client/student/player/TestPlayerScreen";
import type { AttemptGateway } from "../../client/student/sync/gateway";

// A class test of 200 questions of every kind in the player: time from mounting the route to the
// first question on screen, and time for one move between questions (click to committed DOM).
// The goal for a move is under 50 ms.

const questions = 200;
const moves = Number(process.env.VX_BENCH_MOVES ?? 400);
const firstRounds = Number(process.env.VX_BENCH_ROUNDS ?? 8);

const fmt = (v: number) => v.toFixed(2);
function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[
    Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))
  ]!;
}

function bodyOf(i: number): DemoQuestion["body"] {
  const options = ["a", "b", "c", "d"].map((id) => ({
    id,
    text: `Option ${id} of question ${i}`,
  }));
  switch (i % 5) {
    case 0:
      return { type: "single_choice", options, correctOptionId: "a" };
    case 1:
      return {
        type: "multi_select",
        options: [...options, { id: "e", text: "Option e" }],
        requiredSelections: 2,
        correctOptionIds: ["a", "b"],
      };
    case 2:
      return { type: "true_false", value: true };
    case 3: {
      const entries = ["1", "2", "3", "4"].map((id) => ({
        id,
        text: `Item ${id}`,
      }));
      return { type: "matching_set", left: entries, right: entries };
    }
    default:
      return { type: "short_answer", modelAnswer: "x", criteria: [] };
  }
}

it("player figures", async () => {
  const seed = defaultAttemptSeed(Date.now());
  const qs: DemoQuestion[] = Array.from({ length: questions }, (_, i) => ({
    questionId: `q_p${i}`,
    versionId: `v_p${i}`,
    chapterKey: "it11.web",
    stem: `Question ${i}: ${"a fairly long stem text ".repeat(6)}`,
    marks: 1,
    body: bodyOf(i),
  }));
  seed.questions.push(...qs);
  const service = new DemoAttemptService(seed);
  const ids = qs.map((q) => q.questionId);
  const attemptId = service.createAttempt({
    purpose: "assignment",
    assignmentId: "asg_ct1",
    questions: qs,
    sections: [
      { sectionId: "A", questionIds: ids.slice(0, 100) },
      { sectionId: "B", questionIds: ids.slice(100) },
    ],
    durationMs: 3 * 3600000,
  }).id;
  const reply = (r: { status: number; body?: unknown }) =>
    Promise.resolve(ok(structuredClone(r.body)));
  const mem = seed.membershipId;
  const attempts: AttemptGateway = {
    get: (s, a) => reply(service.get(s, a, mem)),
    save: (s, a, r) => reply(service.save(s, a, mem, r)),
    submit: (s, a) => reply(service.submit(s, a, mem)),
    takeOver: (s, a) => reply(service.takeOver(s, a, mem)),
    receipt: (s, a) => reply(service.receipt(s, a, mem)),
  };
  const deps: PlayerDeps = {
    attempts,
    store: new FaultyStore(),
    now: Date.now,
    connectivity: { isOnline: () => true, subscribe: () => () => {} },
    schoolId: seed.schoolId,
    membershipId: mem,
  };

  // React's own figure for the components it rendered in each commit, apart from the DOM work.
  let rendered = 0;
  let commits = 0;
  const onRender = (_id: string, _phase: string, actualDuration: number) => {
    rendered += actualDuration;
    commits += 1;
  };
  // The first question, mounted afresh a few times: wall clock and this process's processor time
  // (on a shared machine the clock also counts other processes).
  const firsts: number[] = [];
  const firstCpu: number[] = [];
  for (let r = 0; r < firstRounds; r++) {
    if (r > 0) cleanup();
    const cpu = process.cpuUsage();
    const t0 = performance.now();
    render(
      createElement(
        Profiler,
        { id: "player", onRender },
        createElement(TestPlayerScreen, {
          deps,
          attemptId,
          examMode: true,
          navigate: () => {},
        }),
      ),
    );
    await waitFor(() => screen.getByTestId("question-0"), {
      interval: 1,
      timeout: 30000,
    });
    firsts.push(performance.now() - t0);
    const used = process.cpuUsage(cpu);
    firstCpu.push((used.user + used.system) / 1000);
  }

  const times: number[] = [];
  const renderTimes: number[] = [];
  let moveCommits = 0;
  for (let k = 1; k <= moves; k++) {
    const target = (k * 37) % questions;
    rendered = 0;
    commits = 0;
    const start = performance.now();
    act(() => {
      fireEvent.click(screen.getByTestId(`nav-q-${target + 1}`));
    });
    screen.getByTestId(`question-${target}`);
    times.push(performance.now() - start);
    renderTimes.push(rendered);
    moveCommits += commits;
  }

  // The countdown ticks once a second while the student reads; what a tick redraws is React's work.
  rendered = 0;
  commits = 0;
  const ticks = 3;
  await act(() => new Promise((done) => setTimeout(done, ticks * 1000 + 200)));
  const tickWork = commits > 0 ? rendered / commits : 0;

  console.log(`player, ${questions} questions`);
  console.log(
    `  first question on screen (${firstRounds} mounts): first ${fmt(firsts[0]!)} ms; median ${fmt(percentile(firsts, 50))} ms, min ${fmt(Math.min(...firsts))} ms, max ${fmt(Math.max(...firsts))} ms; processor median ${fmt(percentile(firstCpu, 50))} ms, max ${fmt(Math.max(...firstCpu))} ms (goal < 100 ms)`,
  );
  console.log(
    `  move between questions (${moves} moves): median ${fmt(percentile(times, 50))} ms, p95 ${fmt(percentile(times, 95))} ms, max ${fmt(Math.max(...times))} ms (goal < 50 ms)`,
  );
  console.log(
    `  React render work per move: median ${fmt(percentile(renderTimes, 50))} ms, p95 ${fmt(percentile(renderTimes, 95))} ms, ${fmt(moveCommits / moves)} commits`,
  );
  console.log(
    `  React render work per countdown tick: ${fmt(tickWork)} ms (${commits} commits in ${ticks} s)`,
  );
});
