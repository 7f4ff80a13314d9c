import { availableParallelism, loadavg } from "node:os";
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { AppDeps } from "../../client/core/boot/appDeps";
import { ServicesProvider } from "../../client/core/boot/ServicesProvider";
import { MemberProvider } from "../../client/core/frame/member";
import { I18nProvider } from "../../client/core/i18n/I18nProvider";
import { ok } from "../../client/core/result";
import type { ClassHeatmap } from "../../client/core/service/catalogue/teacherResults";
import {
  heatmapOf,
  reteachOf,
  type MarkedTest,
  type PaperItem,
} from "../../client/demo/reports/heatmap";
import { chapterKeysOf } from "../../client/shared/chapterLabels";
import { HeatmapView } from "../../client/teaching/reports/HeatmapScreen";

// The class heatmap of a class of 60 over 20 tests of 25 questions each: the service's tally of
// every counted answer, then the screen from mounting to both tables, the alerts and the re-teach
// set on screen. The goal for the render is under 100 ms.

const STUDENTS = 60;
const TESTS = 20;
const ITEMS = 25;
const rounds = Number(process.env.VX_BENCH_ROUNDS ?? 20);
const chapters = chapterKeysOf(11);

// Marks spread so that every band shows, a few questions fall under the alert line and some
// answers still wait for marking.
const tests: MarkedTest[] = Array.from({ length: TESTS }, (_, t) => {
  const paper: PaperItem[] = Array.from({ length: ITEMS }, (_, i) => {
    const chapterKey = chapters[(t + i) % chapters.length]!;
    return {
      chapterKey,
      outcomeKeys: [`${chapterKey}-o${(i % 3) + 1}`],
      questionId: `q_${t}_${i}`,
    };
  });
  return {
    assignmentId: `asg_${t}`,
    title: `XI Unit test ${t + 1}`,
    closesAt: new Date(Date.UTC(2026, 6, 1 + t)).toISOString(),
    released: t % 4 !== 3,
    paper,
    students: Array.from({ length: STUDENTS }, (_, s) => ({
      membershipId: `mem_${s}`,
      items: paper.map((_, i) => {
        const max = 1 + (i % 4);
        return {
          index: i,
          scored: (s + i + t) % 17 !== 0,
          // Most questions go well; every seventh is hard for most of the class.
          awarded:
            i % 7 === 3
              ? s % 3 === 0
                ? max
                : 0
              : (s + i + t) % 5 === 0
                ? max - 1
                : max,
          max,
        };
      }),
    })),
  };
});

const fmt = (v: number) => v.toFixed(1);
const median = (v: number[]) =>
  [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]!;
const max = (v: number[]) => Math.max(...v);

const member = {
  membershipId: "mem_tch_1",
  schoolId: "sch_demo",
  schoolName: "Sahyadri Junior College",
  role: "teacher" as const,
  capabilities: [],
};

it("class heatmap figures", async () => {
  const asOf = "2026-08-01T06:00:00.000Z";
  const tallies: number[] = [];
  let heatmap: ClassHeatmap | null = null;
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    heatmap = heatmapOf("cls_11a", asOf, tests);
    tallies.push(performance.now() - start);
  }
  const reteach = reteachOf("cls_11a", asOf, tests, null);
  const deps = {
    api: { teacherResults: { reteachSet: async () => ok(reteach) } },
  } as unknown as AppDeps;

  // The app's providers stay mounted, as in the app; each round shows the heatmap afresh. React's
  // production build, as the app ships it; flushSync commits each round before the clock stops.
  let show: (value: ClassHeatmap | null) => void = () => undefined;
  function Harness() {
    const [shown, setShown] = useState<ClassHeatmap | null>(null);
    show = setShown;
    return shown ? <HeatmapView heatmap={shown} /> : null;
  }
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  flushSync(() =>
    root.render(
      <I18nProvider initialLocale="en">
        <ServicesProvider deps={deps}>
          <MemberProvider member={member}>
            <Harness />
          </MemberProvider>
        </ServicesProvider>
      </I18nProvider>,
    ),
  );
  const found = (id: string) => host.querySelector(`[data-testid="${id}"]`);
  const settle = async () => {
    while (!found("reteach-questions"))
      await new Promise((done) => setTimeout(done, 0));
  };

  const renders: number[] = [];
  const renderCpu: number[] = [];
  const settled: number[] = [];
  for (let r = 0; r < rounds; r++) {
    // A copy, so nothing the screen memoised from the last round is reused.
    const fresh = structuredClone(heatmap!);
    const cpu = process.cpuUsage();
    const start = performance.now();
    flushSync(() => show(fresh));
    if (!found("heatmap-chapters") || !found("heatmap-outcomes"))
      throw new Error("not shown");
    renders.push(performance.now() - start);
    const used = process.cpuUsage(cpu);
    renderCpu.push((used.user + used.system) / 1000);
    await settle();
    settled.push(performance.now() - start);
    flushSync(() => show(null));
  }
  root.unmount();

  const cells = heatmap!.tests.reduce(
    (n, t) => n + t.chapters.length + t.outcomes.length,
    0,
  );
  const alerts = heatmap!.tests.reduce((n, t) => n + t.itemAlerts.length, 0);
  console.log(
    `class heatmap: ${STUDENTS} students, ${TESTS} tests of ${ITEMS} questions (${cells} cells, ${alerts} alerts)`,
  );
  console.log(
    `  tally (demo service, ${rounds}): median ${fmt(median(tallies))} ms, max ${fmt(max(tallies))} ms`,
  );
  console.log(
    `  render to both tables (${rounds}): median ${fmt(median(renders))} ms, max ${fmt(max(renders))} ms (goal < 100 ms)`,
  );
  // Processor time of this process alone: what the render costs when the machine is shared.
  console.log(
    `  render, processor time (${rounds}): median ${fmt(median(renderCpu))} ms, max ${fmt(max(renderCpu))} ms`,
  );
  console.log(
    `  with the re-teach set read (${rounds}): median ${fmt(median(settled))} ms, max ${fmt(max(settled))} ms`,
  );
  // On a shared machine the figures scale with its load; print it beside them.
  console.log(
    `  load average at the end: ${loadavg()[0]!.toFixed(1)} on ${availableParallelism()} cores`,
  );
});
