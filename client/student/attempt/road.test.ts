import { answeredCount, answersEqual } from "../../shared/model/answers";
import type { Answer, QuestionBody } from "../../shared/model/types";
import { deviceCopyKey, parseDeviceCopy } from "../sync/deviceCopy";
import type { SaveRequest } from "../sync/wire";
import { AttemptSession } from "./session";
import { makeWorld, seededRandom, type World } from "./testing/harness";

// The whole road of an answer under seeded faults: transport drops, hangs, delays and
// duplicates, a failing store, restarts at random waits, and (in some seeds) another device and
// the deadline. After healing and a quiet minute the service must hold what the student meant.

const scenarios = Number(process.env.VX_ROAD_SCENARIOS ?? 300);
const firstSeed = Number(process.env.VX_ROAD_SEED ?? 1);
// Another device saving and taking over runs in every other scenario; VX_ROAD_OTHERS=1 puts it
// into every scenario, VX_ROAD_OTHERS=0 into none.
const othersIn = (seed: number): boolean =>
  process.env.VX_ROAD_OTHERS === "1"
    ? true
    : process.env.VX_ROAD_OTHERS === "0"
      ? false
      : seed % 2 === 0;

type Rng = () => number;
const pick = <T>(rng: Rng, list: readonly T[]): T => list[Math.floor(rng() * list.length)]!;

function randomAnswer(rng: Rng, body: QuestionBody): Answer {
  if (rng() < 0.08) return null;
  switch (body.type) {
    case "single_choice":
      return { kind: "options", optionIds: [pick(rng, body.options).id] };
    case "multi_select": {
      const ids = [...new Set([pick(rng, body.options).id, pick(rng, body.options).id])].sort();
      return { kind: "options", optionIds: ids };
    }
    case "true_false":
      return { kind: "boolean", value: rng() < 0.5 };
    case "matching_set":
      return {
        kind: "pairs",
        pairs: [{ leftId: pick(rng, body.left).id, rightId: pick(rng, body.right).id }],
      };
    default:
      return { kind: "text", text: `answer ${Math.floor(rng() * 1000)}` };
  }
}

interface Scenario {
  seed: number;
  others: boolean;
  deadline: boolean;
  submit: boolean;
}

class Run {
  readonly trace: string[] = [];
  readonly problems: string[] = [];
  // `also`: answers given before a restart, not durable then, whose save may still have been out.
  readonly intent = new Map<number, { answer: Answer; at: number; also?: Answer[] }>();
  readonly otherTouched = new Map<number, number>();
  // The service revision after another device's last save.
  otherRevision = -1;
  // Every answer that reached a successfully written device copy, by item.
  readonly durable = new Map<number, Answer[]>();
  // The answers of the last device copy that reached the store.
  lastCopy = new Map<number, Answer>();
  session: AttemptSession | null = null;
  leaseGivenUp = false;
  finished = false;
  tick: ReturnType<typeof setInterval> | null = null;
  finishing = false;

  constructor(
    readonly world: World,
    readonly attemptId: string,
    readonly sc: Scenario,
    readonly rng: Rng,
  ) {}

  note(line: string): void {
    this.trace.push(`${new Date(Date.now()).toISOString().slice(11, 23)} ${line}`);
  }

  check(ok: boolean, what: string): void {
    if (!ok) this.problems.push(`${what} (after: ${this.trace.slice(-3).join(" | ")})`);
  }

  serverRecord() {
    return this.world.service.inspect(this.attemptId)!.record;
  }

  watch(session: AttemptSession): void {
    session.subscribe((snap) => {
      if (!this.sc.others)
        this.check(
          snap.conflicts === null,
          "a conflict panel appeared with only transport, store and restart faults",
        );
      if (snap.status !== "saved" || snap.closed) return;
      this.check(
        snap.rejected.length === 0 && snap.conflicts === null,
        "saved shown while something is refused or in conflict",
      );
      if (this.sc.others) return;
      const record = this.serverRecord();
      const same = snap.answers.every((a, i) => answersEqual(a, record.answers[i] ?? null));
      this.check(same, "saved shown while a local answer differs from the service's");
      this.check(
        snap.marked.join() === record.countMarked.join(),
        "saved shown while the counted set differs",
      );
    });
  }

  async open(): Promise<void> {
    for (let tries = 0; tries < 30; tries++) {
      try {
        const session = await this.world.open(this.attemptId);
        this.session = session;
        this.watch(session);
        this.note(`opened granted=${session.writerGranted}`);
        if (!session.inProgress) return;
        // After a restart the answers shown must be the ones the student gave, unless the store
        // was failing when they were given (the storage warning was showing then).
        for (const [i, want] of this.intent) {
          const shown = session.answers[i] ?? null;
          if (answersEqual(shown, want.answer) || want.also?.some((a) => answersEqual(shown, a)))
            continue;
          const record = this.serverRecord();
          // A reopened device brings back the last written copy's answer for the item, or else
          // the service's; a copy older than the intent means a later write of it failed.
          const restorable = this.lastCopy.has(i)
            ? answersEqual(this.lastCopy.get(i), want.answer)
            : answersEqual(record.answers[i] ?? null, want.answer);
          const otherChanged = (this.otherTouched.get(i) ?? -1) >= want.at;
          if (!restorable) {
            // Its save may still land (it went out while the copy could not be written); the
            // service may then hold it, and the screen must come round to it.
            this.note(
              `answer ${i} not durable before restart (store failing), intent follows the screen`,
            );
            this.intent.set(i, {
              answer: shown,
              at: want.at,
              also: [want.answer, ...(want.also ?? [])],
            });
          } else if (!otherChanged && !session.conflicts) {
            this.check(false, `restart lost answer ${i}`);
          }
        }
        await session.flush();
        return;
      } catch (e) {
        this.note(`open failed: ${String(e)}`);
        await wait(1000 + Math.floor(this.rng() * 2000));
      }
    }
    this.check(false, "could not reopen the attempt");
  }

  startTick(): void {
    this.tick = setInterval(() => {
      const s = this.session;
      if (!s || !s.active || this.finished) return;
      if (!s.inProgress) {
        this.finished = true;
        return;
      }
      void s.retryIfDue();
      if (s.remaining() === 0 && !this.finishing) {
        this.finishing = true;
        void s.finishAtDeadline().then((outcome) => {
          this.finishing = false;
          this.note(`deadline outcome ${outcome.state}`);
          if (outcome.state === "closed") this.finished = true;
        });
      }
    }, 1000);
  }

  async commit(): Promise<void> {
    const s = this.session;
    if (!s || !s.active || !s.inProgress || !s.writerGranted) return;
    const record = this.serverRecord();
    const i = Math.floor(this.rng() * record.items.length);
    const body = this.world.service.seed.questions.find(
      (q) => q.questionId === record.items[i]!.questionId,
    )!.body;
    const answer = randomAnswer(this.rng, body);
    const safe =
      record.expiresAt === null ||
      Date.parse(record.expiresAt) - this.world.service.serverNow() > 60000;
    if (!safe) return;
    if (answer?.kind === "text" && this.rng() < 0.5) {
      s.stageAnswer(i, { kind: "text", text: answer.text.slice(0, 3) });
      await wait(600);
      if (this.session !== s || !s.active || !s.writerGranted) return;
    }
    this.note(`commit ${i} ${JSON.stringify(answer)}`);
    const done = s.answer(i, answer);
    void done.then((w) => this.note(`copy for ${i} written=${w}`));
    // A commit of the answer the device already had from the service queues nothing and so is no
    // new intent: it gives back what the screen showed, which another device may have changed unseen.
    const acted = answersEqual(s.answers[i] ?? null, answer) && s.snapshot().unsaved.includes(i);
    if (acted) this.intent.set(i, { answer, at: this.world.service.serverNow() });
    else this.note(`commit ${i} queued nothing`);
    void done.then(() => s.flush());
  }

  async mark(): Promise<void> {
    const s = this.session;
    if (!s || !s.active || !s.inProgress || !s.writerGranted) return;
    const i = pick(this.rng, [5, 6]);
    const counted = !s.marked.has(i);
    const problem = await s.markCounted(i, counted);
    this.note(`mark ${i} ${counted} -> ${problem ?? "ok"}`);
    void s.flush();
  }
}

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function runScenario(sc: Scenario): Promise<Run> {
  const rng = seededRandom(sc.seed);
  const world = makeWorld({ random: rng, handler: { latency: () => Math.floor(rng() * 120) } });
  const started = world.service.start("sch_demo", "asg_ct1", "mem_stu_1");
  const attemptId = (started.body as { attempt: { id: string } }).attempt.id;
  const run = new Run(world, attemptId, sc, rng);
  const actions = 25 + Math.floor(rng() * 25);
  const record = world.service.inspect(attemptId)!.record;
  if (sc.deadline) {
    // The deadline falls after the faults heal, so a minute before it the road is clear.
    const end = world.service.serverNow() + actions * 2500 + 90000 + Math.floor(rng() * 60000);
    world.service.attempts.get(attemptId)!.record.expiresAt = new Date(end).toISOString();
    (started.body as { attempt: { expiresAt: string } }).attempt.expiresAt = new Date(
      end,
    ).toISOString();
  }

  world.store.onWrite = (key, value) => {
    if (key !== deviceCopyKey(attemptId)) return;
    run.lastCopy = new Map(
      (value === null ? [] : (parseDeviceCopy(value)?.answers ?? [])).map((a) => [
        a.itemIndex,
        a.answer,
      ]),
    );
    if (value === null) return;
    for (const a of parseDeviceCopy(value)?.answers ?? []) {
      run.durable.set(a.itemIndex, [...(run.durable.get(a.itemIndex) ?? []), a.answer].slice(-20));
    }
  };
  world.service.onSave = (_id, body) => {
    const failing =
      world.store.faults.length > 0 ||
      world.store.openStalls > 0 ||
      Date.now() - world.store.lastFailureAt < 5000 ||
      !!run.session?.snapshot().localPersistenceError;
    for (const r of (body as SaveRequest).responses ?? []) {
      const held = (run.durable.get(r.itemIndex) ?? []).some((a) => answersEqual(a, r.answer));
      run.check(held || failing, `answer ${r.itemIndex} was sent before any device copy held it`);
    }
  };

  // Opened from the start answer, as the class-tests list does: this device receives the lease.
  const first = await AttemptSession.open(
    {
      gateway: world.gateway,
      store: world.store,
      schoolId: "sch_demo",
      membershipId: "mem_stu_1",
      now: Date.now,
      random: rng,
    },
    structuredClone(started.body),
  );
  if (!first.ok) throw new Error("the first open failed");
  run.session = first.value;
  run.watch(first.value);
  run.startTick();

  for (let step = 0; step < actions && !run.finished; step++) {
    const r = rng();
    const s = run.session;
    if (r < 0.4) await run.commit();
    else if (r < 0.48) await run.mark();
    else if (r < 0.62) {
      const action = pick(rng, [
        { kind: "drop_before" },
        { kind: "drop_after" },
        { kind: "hang" },
        { kind: "delay", ms: 500 + Math.floor(rng() * 4000) },
        { kind: "duplicate", respondWith: pick(rng, ["first", "second"] as const) },
        { kind: "respond", status: 503, code: "SERVICE_UNAVAILABLE" },
        { kind: "respond", status: 401, code: "UNAUTHENTICATED" },
      ] as const);
      world.handler.faults.push({ match: { method: pick(rng, ["PATCH", "GET", "POST"]) }, action });
      run.note(`transport fault ${JSON.stringify(action)}`);
    } else if (r < 0.7) {
      const kind = pick(rng, ["fail_set", "fail_set", "fail_get", "fail_remove", "hang"] as const);
      world.store.faults.push({
        prefix: "vx.",
        kind,
        times: 1 + Math.floor(rng() * 3),
        hangMs: 1000 + Math.floor(rng() * 6000),
      });
      run.note(`store fault ${kind}`);
    } else if (r < 0.76) {
      run.note("restart");
      s?.dispose();
      run.session = null;
      await wait(Math.floor(rng() * 3000));
      await run.open();
    } else if (r < 0.8 && sc.others) {
      const i = Math.floor(rng() * record.items.length);
      const q = world.service.seed.questions.find(
        (x) => x.questionId === record.items[i]!.questionId,
      )!;
      const reply = world.service.otherDeviceSave(attemptId, [
        { itemIndex: i, answer: randomAnswer(rng, q.body) },
      ]);
      if (reply.status === 200) {
        run.otherTouched.set(i, world.service.serverNow());
        run.otherRevision = (reply.body as { revision: number }).revision;
      }
      run.note(`other device saved ${i}: ${reply.status}`);
    } else if (r < 0.83 && sc.others) {
      world.service.otherDeviceTakeOver(attemptId);
      run.note("other device took over");
    } else if (r < 0.86 && sc.others) {
      world.service.extend(attemptId, 5);
      run.note("teacher extended by 5 minutes");
    } else if (
      s &&
      s.active &&
      s.inProgress &&
      s.snapshot().status === "blocked" &&
      !s.snapshot().conflicts
    ) {
      if (sc.others && rng() < 0.3) run.leaseGivenUp = true;
      else if (!run.leaseGivenUp) {
        run.note(`take over -> ${await s.takeOver()}`);
      }
    }
    await wait(Math.floor(rng() * 2500));
  }

  // Heal everything, as the connection and the store come back, then let a minute pass.
  world.handler.faults.length = 0;
  world.store.heal();
  run.note("healed");
  await wait(25000);
  const s = run.session;
  // The student answers whatever the player asks: take the test back, choose this device's answers.
  for (let round = 0; round < 4 && s && s.active && s.inProgress; round++) {
    if (!run.leaseGivenUp && !s.writerGranted) run.note(`take over -> ${await s.takeOver()}`);
    if (s.conflicts && s.writerGranted) {
      for (const c of s.conflicts.answers) {
        run.check(
          sc.others && run.otherTouched.has(c.itemIndex),
          `conflict on ${c.itemIndex} that no other device caused`,
        );
      }
      run.note(`resolve -> ${await s.resolveConflicts("device")}`);
    }
    if (s.persistenceError || s.pointerPersistenceError || s.grantToPersist)
      await s.retryPersistence();
    await s.flush();
  }
  await wait(65000);
  if (sc.submit && run.session?.inProgress && !run.leaseGivenUp) {
    const receipt = await run.session.submit();
    run.note(`submit -> ${receipt?.code ?? "none"}`);
    const after = world.service.inspect(attemptId)!;
    run.check(
      !receipt || after.record.state === "submitted",
      "a receipt while the service's attempt is not submitted",
    );
    if (receipt)
      run.check(
        receipt.answered === answeredCount(after.record.answers),
        "receipt answered count differs",
      );
  }
  if (sc.deadline) await wait(4 * 60000);
  if (run.tick) clearInterval(run.tick);
  verify(run);
  run.session?.dispose();
  return run;
}

function verify(run: Run): void {
  const { world, attemptId } = run;
  const { record, log } = world.service.inspect(attemptId)!;
  // A replayed seed also shows what the service received and answered.
  if (process.env.VX_ROAD_SEED) {
    for (const l of log) {
      const op = l.path.slice(l.path.indexOf(attemptId) + attemptId.length) || "/";
      run.note(
        `service ${l.at.slice(11, 23)} ${l.method} ${op} ${l.status} ${l.code ?? ""} rev ${l.revisionBefore}->${l.revisionAfter} ${JSON.stringify(l.body)}`,
      );
    }
  }
  const s = run.session;
  const snap = s?.snapshot();
  const copyText = world.store.data.get(deviceCopyKey(attemptId)) ?? null;
  const copy = copyText === null ? null : parseDeviceCopy(copyText);
  const end = record.expiresAt === null ? Infinity : Date.parse(record.expiresAt);

  run.note(
    `end: status=${snap?.status} failure=${snap?.failure} granted=${snap?.writerGranted} givenUp=${run.leaseGivenUp} copy=${copy ? copy.answers.map((a) => a.itemIndex).join(",") : "none"} conflicts=${JSON.stringify(s?.conflicts?.answers.map((c) => c.itemIndex))}`,
  );
  for (const [i, want] of run.intent) {
    if (want.at > end - 60000) continue;
    if (answersEqual(record.answers[i] ?? null, want.answer)) continue;
    if (want.also?.some((a) => answersEqual(record.answers[i] ?? null, a))) {
      // Unless another device has since saved it (unseen here until this device saves or reads).
      const following =
        !s?.active ||
        !s.inProgress ||
        !s.writerGranted ||
        !!s.conflicts ||
        (run.otherTouched.get(i) ?? -1) >= want.at ||
        answersEqual(s.answers[i] ?? null, record.answers[i] ?? null);
      run.check(
        following,
        `answer ${i} from before a restart landed but the screen shows ${JSON.stringify(s?.answers[i])}`,
      );
      continue;
    }
    if ((run.otherTouched.get(i) ?? -1) >= want.at) continue;
    const refused = snap?.rejected.includes(i) && answersEqual(s?.answers[i] ?? null, want.answer);
    // A student who walked away from a test taken over elsewhere keeps the answers only in the
    // device copy, and only until the attempt closes.
    const keptForLease =
      run.leaseGivenUp &&
      (record.state !== "in_progress" ||
        !!copy?.answers.some((a) => a.itemIndex === i && answersEqual(a.answer, want.answer)));
    run.check(
      !!refused || keptForLease,
      `${run.trace[run.trace.length - 1]} lost answer ${i}: service holds ${JSON.stringify(record.answers[i])}, student gave ${JSON.stringify(want.answer)}`,
    );
  }

  const accepted = log.filter((l) => l.method === "PATCH" && l.status === 200);
  accepted.forEach((l, k) => {
    run.check(
      l.revisionAfter === (l.revisionBefore ?? -2) + 1,
      "an accepted save did not advance the revision by one",
    );
    if (k > 0)
      run.check(
        l.revisionAfter! > accepted[k - 1]!.revisionAfter!,
        "accepted revisions did not increase",
      );
    run.check(Date.parse(l.at) < end, "a save was accepted after the deadline");
  });

  if (record.state !== "in_progress") {
    run.check(
      !!snap?.closed || !s?.active,
      "the service closed the attempt but the player stayed open",
    );
    run.check(copyText === null, "the device copy outlived the closed attempt");
    run.check(
      !world.store.data.has(`vx.writerGrant.${attemptId}`),
      "the writer grant outlived the closed attempt",
    );
    return;
  }
  if (!snap) return;
  if (snap.status === "saved") {
    run.check(copyText === null, "saved but a device copy remains");
    // Another device's save after this device last heard from the service stays unknown here
    // until this device saves or reads again; its own answers must still all be the service's.
    const unseen = s!.queue.revision < run.otherRevision;
    const agrees = snap.answers.every(
      (a, i) => (unseen && run.otherTouched.has(i)) || answersEqual(a, record.answers[i] ?? null),
    );
    run.check(agrees, "saved but answers differ at the end");
    if (!unseen) run.check(s!.queue.revision === record.revision, "revisions differ at the end");
  } else {
    run.check(
      !!copy || s!.unsentCount() === 0,
      `status ${snap.status} at the end and no device copy`,
    );
    for (const [i, a] of s!.queue.pending) {
      run.check(
        !!copy?.answers.some((c) => c.itemIndex === i && answersEqual(c.answer, a)),
        `pending answer ${i} missing from the device copy`,
      );
    }
    if (copy)
      run.check(
        copy.attemptId === attemptId &&
          copy?.schoolId === "sch_demo" &&
          copy?.membershipId === "mem_stu_1",
        "device copy names the wrong owner",
      );
    if (copy)
      run.check(
        copy.versionIds?.join() === record.items.map((x) => x.versionId).join(),
        "device copy names other versions",
      );
  }
  if (!run.sc.others)
    run.check(
      snap.status === "saved",
      `status ${snap.status} (${snap.failure}) after healing with only transport, store and restart faults`,
    );
}

describe("the road of one answer under faults", () => {
  beforeEach(() => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
    });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it(`holds for ${scenarios} seeded scenarios`, async () => {
    const failures: string[] = [];
    for (let seed = firstSeed; seed < firstSeed + scenarios; seed++) {
      const sc: Scenario = {
        seed,
        others: othersIn(seed),
        deadline: seed % 5 === 0,
        submit: seed % 4 === 1,
      };
      const promise = runScenario(sc);
      let done = false;
      let result: Run | null = null;
      let error: unknown = null;
      promise.then(
        (r) => ((result = r), (done = true)),
        (e) => ((error = e), (done = true)),
      );
      for (let guard = 0; !done && guard < 4000; guard++) await vi.advanceTimersByTimeAsync(1000);
      const r = result as Run | null;
      if (!done) failures.push(`seed ${seed}: did not finish`);
      else if (error) failures.push(`seed ${seed}: threw ${String(error)}`);
      else if (r && r.problems.length > 0) {
        failures.push(
          `seed ${seed} (others=${sc.others} deadline=${sc.deadline}): ${r.problems.slice(0, 3).join("; ")}\n  trace: ${r.trace.slice(process.env.VX_ROAD_SEED ? 0 : -25).join("\n    ")}`,
        );
      }
      vi.clearAllTimers();
      if (failures.length >= 3) break;
    }
    if (failures.length > 0) console.error(failures.join("\n\n"));
    expect(failures).toEqual([]);
  }, 600000);
});
