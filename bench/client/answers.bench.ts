import { DemoAttemptHandler } from "../../client/demo/attempts/handler";
import { FaultyStore } from "../../client/demo/attempts/faultyStore";
import { defaultAttemptSeed, type DemoQuestion } from "../../client/demo/attempts/seed";
import { DemoAttemptService } from "../../client/demo/attempts/service";
import { AttemptSession } from "../../client/student/attempt/session";
import { createApi } from "../../client/core/service";
import { gatewayFromApi } from "../../client/student/sync/gateway";
import { newQueue, stageAnswer } from "../../client/student/sync/queue";

// An attempt of 200 questions whose answers change every 50 ms, against the demo service over
// the real service layer: time to the device copy, time to the service's acknowledgement, and
// the memory of a full queue.

const questions = 200;
const changes = Number(process.env.VX_BENCH_CHANGES ?? 300);

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

const fmt = (v: number) => v.toFixed(2);

it("answer road figures", async () => {
  const seed = defaultAttemptSeed(Date.now());
  const qs: DemoQuestion[] = Array.from({ length: questions }, (_, i) => ({
    questionId: `q_b${i}`,
    versionId: `v_b${i}`,
    chapterKey: "it11.web",
    stem: `Question ${i}`,
    marks: 1,
    body: { type: "single_choice", options: ["a", "b", "c", "d"].map((id) => ({ id, text: id })), correctOptionId: "a" },
  }));
  seed.questions.push(...qs);
  const service = new DemoAttemptService(seed);
  const handler = new DemoAttemptHandler(service, { latency: () => 5 });
  const store = new FaultyStore();
  const gateway = gatewayFromApi(
    createApi({
      baseUrl: "https://demo.invalid",
      tokens: { getToken: async () => "demo" },
      app: { platform: "linux", version: "1.0.0" },
      fetch: handler.fetch,
      onUpdateRequired: () => {},
      onUnauthenticated: () => {},
    }).attempts,
  );
  const record = service.createAttempt({ purpose: "practice", questions: qs, durationMs: 3600000 });
  const view = await gateway.get("sch_demo", record.id);
  if (!view.ok) throw new Error("no view");
  const opened = await AttemptSession.open({ gateway, store, schoolId: "sch_demo", membershipId: "mem_stu_1", now: Date.now }, view.value);
  if (!opened.ok) throw new Error("no session");
  const session = opened.value;

  const toCopy: number[] = [];
  const toAck: number[] = [];
  const waiting: { index: number; id: string; t0: number }[] = [];
  service.onSave = () => {};
  const acked = () => {
    const answers = service.inspect(record.id)!.record.answers;
    const now = performance.now();
    for (let k = waiting.length - 1; k >= 0; k--) {
      const w = waiting[k]!;
      const a = answers[w.index];
      if (a?.kind === "options" && a.optionIds[0] === w.id) {
        toAck.push(now - w.t0);
        waiting.splice(k, 1);
      }
    }
  };
  session.subscribe(() => acked());

  for (let n = 0; n < changes; n++) {
    const index = Math.floor(Math.random() * questions);
    const id = ["a", "b", "c", "d"][n % 4]!;
    const t0 = performance.now();
    for (const w of waiting.filter((x) => x.index === index)) waiting.splice(waiting.indexOf(w), 1);
    waiting.push({ index, id, t0 });
    await session.answer(index, { kind: "options", optionIds: [id] });
    toCopy.push(performance.now() - t0);
    void session.flush();
    await new Promise((r) => setTimeout(r, 50));
  }
  await session.flush();
  acked();

  global.gc?.();
  const before = process.memoryUsage().heapUsed;
  let q = newQueue(0);
  for (let i = 0; i < questions; i++) q = stageAnswer(q, i, { kind: "text", text: "x".repeat(200) });
  const after = process.memoryUsage().heapUsed;

  console.log(
    [
      `answers changed: ${changes}, questions: ${questions}, interval 50 ms`,
      `answer -> device copy written: p50 ${fmt(percentile(toCopy, 50))} ms, p95 ${fmt(percentile(toCopy, 95))} ms, max ${fmt(Math.max(...toCopy))} ms (goal p95 <= 16 ms)`,
      `answer -> acknowledged by the demo service: p50 ${fmt(percentile(toAck, 50))} ms, p95 ${fmt(percentile(toAck, 95))} ms (${toAck.length} measured)`,
      `queue of ${questions} pending 200-character answers: ~${((after - before) / 1024).toFixed(0)} KiB heap`,
    ].join("\n"),
  );
  session.dispose();
});
