import { runSignOutProcedure } from "../../../core/gates/signOut";
import { ok } from "../../../core/result";
import { answersEqual } from "../../../shared/model/answers";
import type { Answer, QuestionBody } from "../../../shared/model/types";
import { studentDeviceRecords } from "../../deviceRecords";
import { sendUnsentAnswers } from "../../sendUnsent";
import { LabMonitor } from "../../integrity/monitor";
import { clearClosedAttempt } from "../../player/localRecords";
import { commitDelayMs } from "../../player/useDrafts";
import { createLabEventOutbox, maxBackoffMs, type LabEventOutbox } from "../../integrity/outbox";
import { OUTBOX_INTERVAL_MS, SessionController } from "../../../core/boot/sessionController";
import { account, fakeSession, membership } from "../../../core/boot/testing/fakeSession";
import { fakeWindow, labService, type FakeWindow } from "../../integrity/testing/fixtures";
import type { FaultAction } from "../../../demo/attempts/handler";
import type { ItemChange } from "../../../demo/attempts/controls";
import {
  activeAttemptFor,
  activeAttemptKey,
  keptOnInvoluntaryEnd,
  othersRecords,
  writeActiveAttempt,
} from "../records";
import { AttemptSession } from "../session";
import { makeWorld, seededRandom, type World } from "./harness";
import { RoadOracle, type Purpose } from "./oracle";
import type { AttemptGateway } from "../../sync/gateway";

// A seeded student sitting one attempt while the road fails around them: requests dropped before
// or after the service applied them, hung, delayed past a restart or duplicated, refused (busy,
// signed out, answer refused); the store failing or stalling; the app restarting at random waits;
// the computer's clock hours off and jumping; integrity events with their own outages; and, when
// `others` is on, another device of the same student saving, marking, taking over and handing
// the test in, and the teacher extending the time. Then everything heals, the student answers whatever the player
// asks, a quiet stretch passes with the tick running, and the oracle checks the end state.

export interface RoadScenario {
  seed: number;
  purpose: Purpose;
  others: boolean;
  deadline: boolean;
  submit: boolean;
  /** How the student settles conflicts: keeping this device's answers or the service's. */
  resolve: "device" | "server";
  /** The computer's clock runs hours off the service's and jumps during the run. */
  skew: boolean;
  /**
   * The lab events' service cannot be reached for six to seven minutes from the start, longer
   * than the outbox needs to fail eight times in a row; the outage outlasts the general heal.
   */
  outage?: boolean;
  /** The service removes, moves or gives a new version to questions of the open test. */
  paper?: boolean;
}

const schoolId = "sch_demo";
const membershipId = "mem_stu_1";

type Rng = () => number;
const pick = <T>(rng: Rng, list: readonly T[]): T => list[Math.floor(rng() * list.length)]!;
const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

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

function hexIds(rng: Rng): () => string {
  return () =>
    `lab_${Array.from({ length: 32 }, () => Math.floor(rng() * 16).toString(16)).join("")}`;
}

export class RoadRun {
  readonly oracle: RoadOracle;
  session: AttemptSession | null = null;
  monitor: LabMonitor | null = null;
  window: FakeWindow = fakeWindow();
  finished = false;
  private finishing = false;
  private recheckIn = 0;
  private tickTimer: ReturnType<typeof setInterval> | null = null;
  private stepTimer: ReturnType<typeof setInterval> | null = null;
  private stopDelivery: () => void = () => {};
  // Text inputs waiting for the pause after their last keystroke.
  // Keyed by question version: the input belongs to its question wherever the paper moves it.
  private readonly typing = new Map<string, ReturnType<typeof setTimeout>>();
  private unauthenticatedSeen = 0;
  private clientSkew = 0;
  private otherEpoch = -1;
  private startView: unknown = null;
  // Draws for what later faults add, apart from the student's and the faults' stream, so the
  // choices every earlier seed made stay as they were.
  private readonly more: Rng;
  /** When the long outage of the lab events' service ends (test time). */
  outageEndsAt: number | null = null;
  private outageOn = false;
  readonly world: World;
  readonly gateway: AttemptGateway;
  readonly lab = labService();
  readonly outbox: LabEventOutbox;
  readonly newId: () => string;
  attemptId = "";

  constructor(
    readonly sc: RoadScenario,
    readonly rng: Rng,
  ) {
    this.more = seededRandom(Math.imul(sc.seed, 0x9e3779b1) ^ 0x5bd1e995);
    this.clientSkew = sc.skew
      ? pick(rng, [-5, -1, 0, 1, 5]) * 3600000 + Math.floor(rng() * 60000)
      : 0;
    this.world = makeWorld({
      random: rng,
      handler: { latency: () => Math.floor(rng() * 120) },
      clientNow: this.now,
    });
    const ids = hexIds(rng);
    this.newId = () => {
      const id = ids();
      this.oracle?.recordedEvents.add(id);
      return id;
    };
    this.outbox = createLabEventOutbox({
      labEvents: this.lab.api.labEvents,
      store: this.world.store,
      now: this.now,
      newId: ids,
    });
    // Most copies are written in parts, as a long test's copy is: the store takes short values.
    const units = pick(this.more, [undefined, 300, 700, 1500]);
    if (units !== undefined) this.world.store.valueUnits = units;
    this.attemptId = this.createAttempt();
    this.oracle = new RoadOracle(this.world, this.attemptId, sc.purpose, membershipId, schoolId);
    this.oracle.clientNow = this.now;
    this.gateway = this.oracle.watchGateway(this.world.gateway);
  }

  // The computer's clock: the service keeps the true one.
  readonly now = () => Date.now() + this.clientSkew;

  private createAttempt(): string {
    const service = this.world.service;
    if (this.sc.purpose === "assignment") {
      const started = service.start(schoolId, "asg_ct1", membershipId);
      this.startView = structuredClone(started.body);
      return (started.body as { attempt: { id: string } }).attempt.id;
    }
    const seed = service.seed;
    const asg = seed.assignments[0]!;
    const questions = asg.sections
      .flatMap((s) => s.questionIds)
      .map((id) => seed.questions.find((q) => q.questionId === id)!);
    return service.createAttempt({
      purpose: "practice",
      questions,
      sections: asg.sections,
      choiceGroups: asg.choiceGroups,
      durationMs: null,
      membershipId,
    }).id;
  }

  setDeadline(endsAt: number): void {
    const iso = new Date(endsAt).toISOString();
    this.world.service.attempts.get(this.attemptId)!.record.expiresAt = iso;
    if (this.startView)
      (this.startView as { attempt: { expiresAt: string } }).attempt.expiresAt = iso;
  }

  // The question at `index` of a paper: the service's now, or the one a session shows.
  private body(index: number, items = this.oracle.record().items): QuestionBody {
    return this.world.service.seed.questions.find((q) => q.questionId === items[index]!.questionId)!
      .body;
  }

  // --- the app ---------------------------------------------------------------------------------

  async open(fromStart = false): Promise<void> {
    for (let tries = 0; tries < 30; tries++) {
      let view: unknown = this.startView;
      if (fromStart) this.oracle.clockFrom(view);
      else {
        const read = await this.gateway.get(schoolId, this.attemptId);
        view = read.ok ? read.value : null;
      }
      const opened = view
        ? await AttemptSession.open(
            {
              gateway: this.gateway,
              store: this.world.store,
              schoolId,
              membershipId,
              now: this.now,
              random: this.rng,
            },
            view,
          )
        : null;
      if (opened?.ok) {
        const session = opened.value;
        this.session = session;
        this.oracle.watch(session);
        this.oracle.note(
          `opened granted=${session.writerGranted} answers=${JSON.stringify(session.answers)}`,
        );
        if (!fromStart) this.oracle.reopened(session);
        if (session.inProgress) {
          await writeActiveAttempt(this.world.store, schoolId, this.attemptId, membershipId);
          if (this.sc.purpose === "assignment") await this.enterLab();
        }
        void session.flush();
        return;
      }
      this.oracle.note(`open failed`);
      fromStart = false;
      await wait(1000 + Math.floor(this.rng() * 2000));
    }
    this.oracle.check(false, "could not reopen the attempt");
  }

  private async enterLab(): Promise<void> {
    this.window = fakeWindow();
    this.monitor = new LabMonitor({
      window: this.window,
      store: this.world.store,
      now: this.now,
      newId: this.newId,
      outbox: this.outbox,
    });
    await this.monitor.enter(schoolId, this.attemptId, membershipId);
  }

  startApp(): void {
    this.stopDelivery();
    this.outbox.setMember(membershipId);
    // As the running app does: a delivery pass now and one every interval.
    const deliver = () => void this.outbox.flush().catch(() => undefined);
    deliver();
    const timer = setInterval(deliver, OUTBOX_INTERVAL_MS);
    this.stopDelivery = () => clearInterval(timer);
  }

  stop(): void {
    if (this.tickTimer) clearInterval(this.tickTimer);
    if (this.stepTimer) clearInterval(this.stepTimer);
    this.stopDelivery();
  }

  // The player's one-second tick: due retries, and the deadline judged by the service.
  startTick(): void {
    this.tickTimer = setInterval(() => {
      this.oracle.tick();
      const s = this.session;
      if (!s || !s.active || this.finished) return;
      if (!s.inProgress) {
        this.finished = true;
        return;
      }
      void s.retryIfDue();
      if (this.recheckIn > 0) this.recheckIn -= 1;
      if (s.remaining() === 0 && !this.finishing && this.recheckIn === 0) {
        this.finishing = true;
        void s.finishAtDeadline().then((outcome) => {
          this.finishing = false;
          this.oracle.note(`deadline outcome ${outcome.state}`);
          if (outcome.state === "closed") this.finished = true;
          if (outcome.state === "unreachable") this.recheckIn = 5;
        });
      }
    }, 1000);
  }

  async restart(): Promise<void> {
    this.oracle.note("restart");
    this.teardown();
    this.startApp();
    await wait(Math.floor(this.rng() * 3000));
    await this.open();
  }

  private teardown(): void {
    this.leavePlayer(this.rng() < 0.5);
    this.oracle.leaving();
    this.session?.dispose();
    this.session = null;
    void this.monitor?.exit();
    this.monitor = null;
  }

  // A 401: the app signs out keeping what an involuntary end keeps, the student signs in again
  // and the pointer leads back into the test.
  async sessionEnded(): Promise<void> {
    if (this.world.unauthenticated === this.unauthenticatedSeen) return;
    this.unauthenticatedSeen = this.world.unauthenticated;
    this.oracle.note("the session ended (401)");
    const store = this.world.store;
    this.teardown();
    // Writes the torn-down session still had queued land first; the store runs calls in order.
    await store.keys().catch(() => []);
    const before = new Map(this.oracle.keysToKeep().map((k) => [k, store.data.get(k)]));
    try {
      await runSignOutProcedure(
        {
          api: { session: { signOut: async () => ok(undefined) } } as never,
          store: store as never,
          identity: { signOut: async () => undefined, tokens: { getToken: async () => "token" } },
          webStorage: { local: null, session: null },
          keepOthers: () => othersRecords(store, membershipId),
          keptOnInvoluntaryEnd,
        },
        { keepPublic: false, reason: "session_ended" },
      );
    } catch {
      this.oracle.note("sign-out incomplete (store failing)");
    }
    this.oracle.checkKeptAfterSessionEnd(before);
    this.startApp();
    // Signed in again, the same student is led back into the test by the kept pointer.
    const kept = store.data.get(activeAttemptKey);
    if (kept !== undefined) {
      this.oracle.check(
        activeAttemptFor(kept, membershipId)?.attemptId === this.attemptId,
        "the pointer back into the test did not lead the student back",
      );
    }
    await this.open();
  }

  // The student signs out through the app's own session controller: the test closes, what the
  // device still holds is sent (answers, and lab mode notes without waiting out the outbox's
  // backoff) and counted again. With nothing left the sign-out goes ahead and the student signs
  // in again; otherwise the student, asked, stays. Either way the test reopens.
  async signOutSending(): Promise<void> {
    this.oracle.note("sign-out requested: sending what waits first");
    const store = this.world.store;
    this.teardown();
    const eventsBefore = await this.outbox.pending(membershipId).catch(() => null);
    // The lab events' service is within reach now (unless in its long outage).
    const reachable = !this.outageOn;
    if (reachable) this.lab.service.heal();
    const storeQuiet = () => store.faults.length === 0 && store.openStalls === 0;
    const quietBefore = storeQuiet();
    const requestsBefore = this.lab.service.requests();
    const fake = fakeSession();
    fake.me.mockImplementation(async () =>
      ok(account({ memberships: [membership(membershipId, "student", schoolId)] })),
    );
    const controller = new SessionController({
      deps: {
        ...fake.deps,
        api: { ...(fake.deps.api as object), attempts: this.world.api.attempts } as never,
        store: store as never,
        labOutbox: this.outbox,
        now: this.now,
      },
      locale: fake.locale,
      readPointer: fake.readPointer,
      // The app loads the sending on demand; loaded here already, it is handed over as it is
      // (loading takes real time, in which the fake clock would run on).
      device: { ...studentDeviceRecords, sendUnsent: (deps, m) => sendUnsentAnswers(deps, m) },
    });
    controller.start();
    for (let i = 0; i < 60 && controller.getView().state.kind !== "ready"; i++) await wait(500);
    if (controller.getView().state.kind !== "ready") {
      this.oracle.note("sign-out not offered: the app did not get ready");
    } else {
      await controller.requestSignOut();
      const { prompt, state } = controller.getView();
      if (eventsBefore !== 0)
        this.oracle.note(`lab mode notes waiting at sign-out: ${eventsBefore}`);
      if (prompt?.phase === "confirm") {
        this.oracle.note(`asked: ${prompt.unsent} unsent, ${prompt.events} events waiting; stays`);
        // Notes waiting with their service within reach were never tried: they waited out a
        // backoff instead of going out when the student asked to sign out.
        if (
          reachable &&
          quietBefore &&
          storeQuiet() &&
          (prompt.events ?? 0) > 0 &&
          this.lab.service.requests() === requestsBefore
        )
          this.oracle.check(
            false,
            `${prompt.events} lab mode notes waited out their backoff at sign-out, the service within reach`,
          );
        controller.cancelSignOut();
      } else if (state.kind === "signed_out") this.oracle.note("signed out, and in again");
      else this.oracle.note(`sign-out ended in ${state.kind}`);
    }
    controller.dispose();
    this.startApp();
    await this.open();
  }

  // The student hands the test in and the service refuses it, fails, or its answer is lost. A
  // refusal leaves the test open; a lost answer may hide a submit that landed.
  async refusedSubmit(): Promise<void> {
    const s = this.session;
    if (!this.canAnswer(s) || s.closing) return;
    const action = pick<FaultAction>(this.rng, [
      { kind: "respond", status: 503, code: "SERVICE_UNAVAILABLE" },
      { kind: "respond", status: 409, code: "REVISION_CONFLICT" },
      { kind: "respond", status: 422, code: "VALIDATION_FAILED", fields: ["countMarked"] },
      { kind: "drop_before" },
      { kind: "drop_after" },
    ]);
    const fault = { match: { method: "POST", path: "/submit" }, action };
    const faults = this.world.handler.faults;
    faults.unshift(fault);
    const receipt = await s.submit();
    // A submit that never went out (answers still unsent) leaves no fault for a later one.
    if (faults.includes(fault)) faults.splice(faults.indexOf(fault), 1);
    this.oracle.note(`submit meeting ${JSON.stringify(action)} -> ${receipt?.code ?? "none"}`);
    const record = this.oracle.record();
    if (receipt) {
      this.oracle.check(
        record.state !== "in_progress" && receipt.state === record.state,
        "a receipt while the service's attempt is not closed as the receipt says",
      );
      return;
    }
    if (action.kind !== "respond" || record.state !== "in_progress") return;
    this.oracle.check(
      s.active && s.inProgress && !s.snapshot().closed,
      "a refused submit closed the player while the test is open",
    );
  }

  // --- the student -------------------------------------------------------------------------------

  // The player keeps the inputs closed while the student must choose in the conflict panel.
  private canAnswer(s: AttemptSession | null): s is AttemptSession {
    return !!s && s.active && s.inProgress && s.writerGranted && !s.conflicts;
  }

  async commit(): Promise<void> {
    const s = this.session;
    if (!this.canAnswer(s)) return;
    const record = this.oracle.record();
    // The student answers the paper on screen, which may not yet know of a change.
    const items = s.view.attempt.items;
    const i = Math.floor(this.rng() * items.length);
    const answer = randomAnswer(this.rng, this.body(i, items));
    if (
      record.expiresAt !== null &&
      Date.parse(record.expiresAt) - this.world.service.serverNow() < 60000
    )
      return;
    if (answer?.kind !== "text" || this.rng() < 0.3) return this.give(s, i, answer);
    // Typed a few characters at a time; a pause longer than the commit delay commits what is
    // there so far, as the player does.
    const text = answer.text;
    const version = items[i]!.versionId;
    for (const end of [3, 6, text.length]) {
      if (this.session !== s || !this.canAnswer(s)) return;
      // The session may learn of a changed paper while the student types: the input moves with
      // its question, or goes with it.
      const k = this.indexOf(s, version);
      if (k === null) return;
      this.keystroke(s, k, { kind: "text", text: text.slice(0, end) });
      await wait(end === text.length ? commitDelayMs + 100 : 100 + Math.floor(this.rng() * 800));
    }
  }

  // The player's text input: each keystroke is staged at once and committed after a pause.
  private keystroke(s: AttemptSession, i: number, answer: Answer): void {
    const j = this.oracle.toPaper(s, i);
    if (j !== null) this.oracle.typed(j, answer, s.answers[i] ?? null);
    s.stageAnswer(i, answer);
    const version = s.view.attempt.items[i]!.versionId;
    const timer = this.typing.get(version);
    if (timer !== undefined) clearTimeout(timer);
    this.typing.set(
      version,
      setTimeout(() => {
        this.typing.delete(version);
        const k = this.indexOf(s, version);
        if (this.session === s && k !== null) this.give(s, k, answer);
      }, commitDelayMs),
    );
  }

  private indexOf(s: AttemptSession, version: string): number | null {
    const k = s.view.attempt.items.findIndex((item) => item.versionId === version);
    return k < 0 ? null : k;
  }

  // Leaving the player commits what waits for its pause; a crash leaves it as it is.
  private leavePlayer(graceful: boolean): void {
    const s = this.session;
    for (const timer of this.typing.values()) clearTimeout(timer);
    const waiting = [...this.typing.keys()];
    this.typing.clear();
    if (!graceful || !s) return;
    for (const version of waiting) {
      const i = this.indexOf(s, version);
      const answer = i === null ? null : (s.answers[i] ?? null);
      if (i !== null && answer?.kind === "text") this.give(s, i, answer);
    }
  }

  private give(s: AttemptSession, i: number, answer: Answer): void {
    this.oracle.note(`commit ${i} ${JSON.stringify(answer)}`);
    const editable = s.canEdit(i) && !s.conflicts?.answers.some((c) => c.itemIndex === i);
    // Where the question is in the service's paper: the session moves the answer there itself.
    const j = this.oracle.toPaper(s, i);
    const done = s.answer(i, answer);
    // A commit the session holds back as a draft (a conflict on the question) is no new intent;
    // nor is one that queues nothing because the device had that answer from the service, unless
    // the service still holds it (its own keystrokes may have taken it there already).
    const queued = s.snapshot().unsaved.includes(i);
    const held = j !== null && answersEqual(this.oracle.record().answers[j] ?? null, answer);
    if (j === null) this.oracle.note(`commit ${i} answers a question gone from the paper`);
    else if (editable && answersEqual(s.answers[i] ?? null, answer) && (queued || held))
      this.oracle.committed(j, answer);
    else this.oracle.note(`commit ${i} queued nothing`);
    void done.then((written) => {
      this.oracle.note(`copy for ${i} written=${written}`);
      return s.flush();
    });
  }

  async mark(): Promise<void> {
    const s = this.session;
    if (!this.canAnswer(s)) return;
    const items = s.view.attempt.choiceGroups.flatMap((g) => g.itemIndexes);
    if (items.length === 0) return;
    const i = pick(this.rng, items);
    const counted = !s.marked.has(i);
    const editable = s.canEdit(i);
    const j = this.oracle.toPaper(s, i);
    const at = this.world.service.serverNow();
    const localAt = Date.now();
    const problem = await s.markCounted(i, counted);
    this.oracle.note(`mark ${i} ${counted} -> ${problem ?? "ok"}`);
    if (editable && problem === null && j !== null) this.oracle.marked(j, counted, at, localAt);
    void s.flush();
  }

  async resolve(choice: "device" | "server"): Promise<void> {
    const s = this.session;
    if (!s || !s.active || !s.conflicts || !s.writerGranted) return;
    const conflicts = s.conflicts;
    const items = s.view.attempt.items;
    const done = await s.resolveConflicts(choice);
    this.oracle.note(`resolve ${choice} -> ${done}`);
    // The choice stands once the panel has gone, even when saving it then met a lost lease.
    if (s.conflicts !== conflicts) this.oracle.resolved(choice, conflicts, items);
    // A paper that changed meanwhile moved the questions the panel named.
    const paper = (list: readonly { versionId: string }[]) => list.map((x) => x.versionId).join();
    const record = this.oracle.record();
    if (
      !done ||
      paper(s.view.attempt.items) !== paper(items) ||
      paper(record.items) !== paper(items)
    )
      return;
    for (const c of conflicts.answers) {
      if (choice === "server") {
        // The saved answer chosen, or a newer one the service has had since.
        const shown = s.answers[c.itemIndex] ?? null;
        this.oracle.check(
          answersEqual(shown, c.serverAnswer) ||
            answersEqual(shown, record.answers[c.itemIndex] ?? null),
          `after choosing the saved answers, ${c.itemIndex} does not show the service's`,
        );
      } else if (s.snapshot().status === "saved") {
        this.oracle.check(
          answersEqual(record.answers[c.itemIndex] ?? null, c.deviceAnswer),
          `after choosing this device's answers, the service does not hold ${c.itemIndex}`,
        );
      }
    }
  }

  // Invariant 8: a submit with an unsent answer and no connection leaves the test open.
  async offlineSubmit(): Promise<void> {
    const s = this.session;
    if (!s || !s.active || !s.inProgress || !s.writerGranted || s.unsentCount() === 0 || s.closing)
      return;
    for (let k = 0; k < 4; k++)
      this.world.handler.faults.unshift({
        match: { method: "PATCH" },
        action: { kind: "drop_before" },
      });
    const receipt = await s.submit();
    this.oracle.note(`offline submit -> ${receipt?.code ?? "none"}`);
    const record = this.oracle.record();
    if (receipt)
      this.oracle.check(
        record.state === "submitted",
        "a receipt while the service's attempt is not submitted",
      );
    // Nothing is handed in from here while an answer is still unsent.
    else if (s.active && s.unsentCount() > 0 && !this.oracle.handedInElsewhere)
      this.oracle.check(
        record.state === "in_progress",
        "the test was submitted with answers still unsent",
      );
  }

  // The service changes the paper under the open test: a question removed, moved, or replaced by
  // a new version of it. Not while a text waits for its pause: the player's timer names a position.
  paperChanges(): void {
    if (this.typing.size > 0) return;
    const record = this.oracle.record();
    const n = record.items.length;
    const before = record.items;
    const kind = pick(this.rng, ["remove", "move", "newVersion"] as const);
    const index = Math.floor(this.rng() * n);
    const change: ItemChange =
      kind === "move" ? { kind, from: index, to: Math.floor(this.rng() * n) } : { kind, index };
    const changed = this.world.service.changeItems(this.attemptId, change);
    this.oracle.note(`the service changes the paper: ${JSON.stringify(change)} -> ${changed}`);
    if (changed) this.oracle.paperChanged(before);
  }

  otherDeviceSaves(): void {
    const service = this.world.service;
    const record = this.oracle.record();
    if (record.state !== "in_progress") return;
    // Under a lease only its holder writes: the other device takes the test over first.
    if (this.sc.purpose === "assignment" && record.writerEpoch !== this.otherEpoch) {
      service.otherDeviceTakeOver(this.attemptId);
      this.otherEpoch = this.oracle.record().writerEpoch;
      this.oracle.note("other device took over to save");
    }
    if (this.rng() < 0.2) {
      const i = pick(this.rng, [5, 6]);
      const counted = !record.countMarked.includes(i);
      const before = [...record.countMarked];
      const reply = service.otherDeviceSave(this.attemptId, [], [{ itemIndex: i, counted }]);
      if (reply.status === 200)
        this.oracle.otherMarkedItem(
          i,
          (reply.body as { revision: number }).revision,
          counted,
          before,
        );
      this.oracle.note(`other device marked ${i}: ${reply.status}`);
      return;
    }
    const i = Math.floor(this.rng() * record.items.length);
    const answer = randomAnswer(this.rng, this.body(i));
    const before = this.oracle.record().answers[i] ?? null;
    const reply = service.otherDeviceSave(this.attemptId, [{ itemIndex: i, answer }]);
    if (reply.status === 200)
      this.oracle.otherSaved(i, answer, (reply.body as { revision: number }).revision, before);
    this.oracle.note(`other device saved ${i} ${JSON.stringify(answer)}: ${reply.status}`);
  }

  // Another device hands the test in, and the network blips on the reads that follow: the next
  // save here is refused as closed, and its receipt and re-read each fail a few times.
  async otherDeviceSubmits(): Promise<void> {
    if (this.oracle.record().state !== "in_progress") return;
    // Under a lease, only its holder hands the test in.
    if (this.sc.purpose === "assignment") this.otherDeviceTakesOver();
    this.oracle.closedElsewhere();
    const reply = this.world.service.submit(schoolId, this.attemptId, membershipId);
    this.oracle.note(`other device submitted: ${reply.status}`);
    const faults = this.world.handler.faults;
    for (let k = 1 + Math.floor(this.rng() * 3); k > 0; k--) {
      faults.unshift({
        match: { method: "GET", path: "/receipt" },
        action: { kind: "drop_before" },
      });
      faults.unshift({
        match: { method: "GET", path: new RegExp(`${this.attemptId}$`) },
        action: { kind: "drop_after" },
      });
    }
    await this.commit();
    // The player finds out by itself, with nothing else happening meanwhile.
    await wait(65000);
    for (let k = 0; k < 3 && !this.oracle.checkNotStuck(); k++) await wait(45000);
  }

  // The student ticks "Count this answer" while the connection is down, and another device
  // changes the marks of the same group before this one can send: a selection conflict.
  async marksMeet(): Promise<void> {
    const s = this.session;
    if (!this.canAnswer(s) || this.sc.purpose === "assignment") return;
    const groups = s.view.attempt.choiceGroups.filter((g) => g.itemIndexes.length > g.counted);
    if (groups.length === 0) return;
    const group = pick(this.rng, groups);
    // Room for one more mark first, saved as usual.
    const marked = group.itemIndexes.filter((k) => s.marked.has(k));
    if (marked.length >= group.counted) {
      const k = pick(this.rng, marked);
      const j = this.oracle.toPaper(s, k);
      const at = this.world.service.serverNow();
      const problem = await s.markCounted(k, false);
      this.oracle.note(`mark ${k} false -> ${problem ?? "ok"}`);
      if (problem === null && j !== null) this.oracle.marked(j, false, at, Date.now());
      await s.flush();
      await wait(500);
    }
    if (this.session !== s || !this.canAnswer(s)) return;
    for (let k = 0; k < 3; k++)
      this.world.handler.faults.unshift({
        match: { method: "PATCH" },
        action: { kind: "drop_before" },
      });
    this.oracle.note("the connection drops while the student ticks a count mark");
    const free = group.itemIndexes.filter((k) => !s.marked.has(k));
    if (free.length === 0) return;
    const i = pick(this.rng, free);
    const j = this.oracle.toPaper(s, i);
    const at = this.world.service.serverNow();
    const localAt = Date.now();
    const problem = await s.markCounted(i, true);
    this.oracle.note(`mark ${i} true -> ${problem ?? "ok"}`);
    if (problem === null && j !== null) this.oracle.marked(j, true, at, localAt);
    await wait(300);
    // Another device ticks a different question of the group, where the service has room.
    const record = this.oracle.record();
    const inGroup = group.itemIndexes
      .map((k) => this.oracle.toPaper(s, k))
      .filter((k): k is number => k !== null);
    const others = inGroup.filter((k) => k !== j && !record.countMarked.includes(k));
    const counted = inGroup.filter((k) => record.countMarked.includes(k)).length;
    if (others.length === 0 || counted >= group.counted || record.state !== "in_progress") return;
    const other = pick(this.rng, others);
    const before = [...record.countMarked];
    const reply = this.world.service.otherDeviceSave(
      this.attemptId,
      [],
      [{ itemIndex: other, counted: true }],
    );
    if (reply.status === 200)
      this.oracle.otherMarkedItem(
        other,
        (reply.body as { revision: number }).revision,
        true,
        before,
      );
    this.oracle.note(`other device marked ${other} true: ${reply.status}`);
  }

  // This device holds an unsent answer when another device takes the test over and answers the
  // same question; this device finds out (reopened, or as its player asks now and then) and
  // takes the test back: the student must be shown both answers.
  async takenOverWhileUnsent(): Promise<void> {
    const s = this.session;
    if (this.sc.purpose !== "assignment" || !this.canAnswer(s)) return;
    for (let k = 0; k < 3; k++)
      this.world.handler.faults.unshift({
        match: { method: "PATCH" },
        action: { kind: "drop_before" },
      });
    const items = s.view.attempt.items;
    const i = Math.floor(this.rng() * items.length);
    this.give(s, i, randomAnswer(this.rng, this.body(i, items)));
    await wait(200);
    const j = this.oracle.toPaper(s, i);
    this.otherDeviceTakesOver();
    if (this.rng() < 0.5) await this.restart();
    const record = this.oracle.record();
    if (j === null || record.state !== "in_progress") return;
    const theirs = randomAnswer(this.rng, this.body(j));
    const before = record.answers[j] ?? null;
    const reply = this.world.service.otherDeviceSave(this.attemptId, [
      { itemIndex: j, answer: theirs },
    ]);
    if (reply.status === 200)
      this.oracle.otherSaved(j, theirs, (reply.body as { revision: number }).revision, before);
    this.oracle.note(`other device saved ${j} ${JSON.stringify(theirs)}: ${reply.status}`);
    await wait(30000 + Math.floor(this.rng() * 60000));
    const now = this.session;
    if (now?.active && now.inProgress && !now.writerGranted && !this.oracle.leaseGivenUp)
      this.oracle.note(`take over -> ${await now.takeOver()}`);
  }

  // This device, still believing it holds the lease, has an unsent answer when another device
  // takes over and answers the same question; the save here is then refused as closed (a
  // mistaken answer), and the re-read that follows finds the test open under the other
  // device's epoch: it must not take that device's answer for one of its own.
  async wronglyClosedAfterTakeover(): Promise<void> {
    const s = this.session;
    if (this.sc.purpose !== "assignment" || !this.canAnswer(s)) return;
    const items = s.view.attempt.items;
    const i = Math.floor(this.rng() * items.length);
    const j = this.oracle.toPaper(s, i);
    if (j === null) return;
    this.world.handler.faults.unshift({
      match: { method: "PATCH" },
      action: { kind: "respond", status: 409, code: "ATTEMPT_CLOSED" },
    });
    this.otherDeviceTakesOver();
    const theirs = randomAnswer(this.rng, this.body(j));
    const before = this.oracle.record().answers[j] ?? null;
    const reply = this.world.service.otherDeviceSave(this.attemptId, [
      { itemIndex: j, answer: theirs },
    ]);
    if (reply.status === 200)
      this.oracle.otherSaved(j, theirs, (reply.body as { revision: number }).revision, before);
    this.oracle.note(`other device saved ${j} ${JSON.stringify(theirs)}: ${reply.status}`);
    this.oracle.note("the next save is refused as closed");
    this.give(s, i, randomAnswer(this.rng, this.body(i, items)));
    await wait(3000);
  }

  // A save of this device lands but its reply is lost, and the device cannot ask for a while;
  // another device takes the test over, sets that answer back to what it was before and saves
  // another one. Nothing on this device can tell that its save was written over: it must ask.
  async lostReplyThenTakenOver(): Promise<void> {
    const s = this.session;
    if (this.sc.purpose !== "assignment" || !this.canAnswer(s)) return;
    const items = s.view.attempt.items;
    const i = Math.floor(this.more() * items.length);
    const j = this.oracle.toPaper(s, i);
    if (j === null) return;
    const base = this.oracle.record().answers[j] ?? null;
    const mine = randomAnswer(this.more, this.body(i, items));
    if (answersEqual(mine, base)) return;
    const faults = this.world.handler.faults;
    faults.unshift({ match: { method: "PATCH" }, action: { kind: "drop_after" } });
    for (let k = 0; k < 6; k++)
      faults.splice(1, 0, { match: { method: "PATCH" }, action: { kind: "drop_before" } });
    this.oracle.note(`a save of ${i} lands unanswered; another device will set it back`);
    this.give(s, i, mine);
    await wait(1500);
    this.otherDeviceTakesOver();
    const record = this.oracle.record();
    if (record.state !== "in_progress") return;
    for (const [k, answer] of [
      [j, base],
      [
        (j + 1) % record.items.length,
        randomAnswer(this.more, this.body((j + 1) % record.items.length)),
      ],
    ] as const) {
      const before = this.oracle.record().answers[k] ?? null;
      const reply = this.world.service.otherDeviceSave(this.attemptId, [{ itemIndex: k, answer }]);
      if (reply.status === 200)
        this.oracle.otherSaved(k, answer, (reply.body as { revision: number }).revision, before);
      this.oracle.note(`other device saved ${k} ${JSON.stringify(answer)}: ${reply.status}`);
    }
    await wait(20000 + Math.floor(this.more() * 20000));
  }

  otherDeviceTakesOver(): void {
    if (this.sc.purpose !== "assignment") return;
    if (this.world.service.otherDeviceTakeOver(this.attemptId))
      this.otherEpoch = this.oracle.record().writerEpoch;
    this.oracle.note("other device took over");
  }

  labEvent(): void {
    const m = this.monitor;
    if (!m) return;
    const kind = pick(this.rng, ["leave", "blur", "return"] as const);
    if (kind === "leave")
      this.window.leave("resized", ...(this.rng() < 0.5 ? (["blurred"] as const) : []));
    else if (kind === "blur") this.window.emit("blurred");
    else void m.resume();
    this.oracle.note(`lab ${kind}`);
  }

  labOutage(ms: number): void {
    this.outageEndsAt = Date.now() + ms;
    this.outageOn = true;
    this.lab.service.failNext("network", 5000);
    this.oracle.note(`the lab events' service is out of reach for ${Math.round(ms / 1000)} s`);
    setTimeout(() => {
      this.outageOn = false;
      this.lab.service.heal();
      this.oracle.note("the lab events' service is back");
    }, ms);
  }

  /** The general heal: the connection is back, except for a long outage still going on. */
  healLab(): void {
    this.lab.service.heal();
    if (this.outageOn) this.lab.service.failNext("network", 5000);
  }

  labFault(): void {
    if (this.rng() < 0.7) this.lab.service.failNext("network", 1 + Math.floor(this.rng() * 30));
    else
      this.lab.service.failNext(
        { status: 503, code: "SERVICE_UNAVAILABLE" },
        1 + Math.floor(this.rng() * 3),
      );
    this.oracle.note("lab delivery fault");
  }

  /** A draw for what later faults add, apart from the student's and the faults' stream. */
  chance(p: number): boolean {
    return this.more() < p;
  }

  // The computer's clock is set by a few seconds, either way (by hand, or by a time service),
  // mostly in the last minutes before a deadline.
  startClockSteps(): void {
    this.stepTimer = setInterval(() => {
      const expiresAt = this.oracle.record().expiresAt;
      const left =
        expiresAt === null ? Infinity : Date.parse(expiresAt) - this.world.service.serverNow();
      const near = left > -30000 && left < 180000;
      if (this.more() >= (near ? 0.3 : 0.02)) return;
      this.oracle.clockMoving();
      const step = (this.more() < 0.5 ? -1 : 1) * (500 + Math.floor(this.more() * 9500));
      this.clientSkew += step;
      this.oracle.note(`the computer's clock was set by ${step} ms`);
    }, 3000);
  }

  clockJump(): void {
    this.oracle.clockMoving();
    this.clientSkew += pick(this.rng, [-2 * 3600000, -600000, 600000, 2 * 3600000]);
    this.oracle.note(`the computer's clock jumped; now ${this.clientSkew} ms off`);
  }

  transportFault(): void {
    const rng = this.rng;
    const actions: FaultAction[] = [
      { kind: "drop_before" },
      { kind: "drop_after" },
      { kind: "hang" },
      { kind: "delay", ms: 500 + Math.floor(rng() * 4000) },
      { kind: "delay", ms: 5000 + Math.floor(rng() * 12000) },
      { kind: "duplicate", respondWith: rng() < 0.5 ? "first" : "second" },
      { kind: "respond", status: 503, code: "SERVICE_UNAVAILABLE" },
      { kind: "respond", status: 401, code: "UNAUTHENTICATED" },
      { kind: "respond", status: 422, code: "ANSWER_INVALID", fields: ["responses"] },
    ];
    const action = pick(rng, actions);
    const method =
      action.kind === "respond" && action.status === 422
        ? "PATCH"
        : pick(rng, ["PATCH", "GET", "POST"]);
    this.world.handler.faults.push({ match: { method }, action });
    this.oracle.note(`transport fault ${method} ${JSON.stringify(action)}`);
  }

  // The app goes down while a save it sent (with no copy written) is still on its way: the
  // save lands after the reopened session has read the attempt.
  async downWhileSaveIsOut(): Promise<void> {
    const s = this.session;
    if (!s || !s.active || !s.inProgress || !s.writerGranted) return;
    this.world.store.faults.push({ prefix: "vx.answers.", kind: "fail_set", times: 2 });
    this.world.handler.faults.unshift({
      match: { method: "PATCH" },
      action: { kind: "delay", ms: 3000 + Math.floor(this.rng() * 6000) },
    });
    this.oracle.note("a save goes out slowly, and the app goes down meanwhile");
    await this.commit();
    await wait(300);
    // Sometimes the reopened player's first saves are refused too, so the slow one lands first.
    if (this.chance(0.5)) {
      for (let k = 0; k < 2; k++)
        this.world.handler.faults.push({
          match: { method: "PATCH" },
          action: { kind: "respond", status: 503, code: "SERVICE_UNAVAILABLE" },
        });
      this.oracle.note("the reopened player's first saves will be refused as busy");
    }
    await this.restart();
  }

  // The copy falls behind this device's own saves: an answer is saved while removing its copy
  // fails, the student changes it while no copy can be written (it goes out without one), and
  // the app restarts. The reopened player shows the newer answer, with nothing to choose.
  async copyFallsBehind(): Promise<void> {
    const s = this.session;
    if (!this.canAnswer(s)) return;
    const items = s.view.attempt.items;
    const i = Math.floor(this.rng() * items.length);
    const first = randomAnswer(this.rng, this.body(i, items));
    let second = randomAnswer(this.rng, this.body(i, items));
    for (let k = 0; k < 5 && answersEqual(first, second); k++)
      second = randomAnswer(this.rng, this.body(i, items));
    if (answersEqual(first, second)) return;
    this.oracle.note("the device copy falls behind this device's saves");
    const faults = this.world.store.faults;
    faults.push({ prefix: "vx.answers.", kind: "fail_remove", times: 2 });
    this.give(s, i, first);
    await wait(500);
    if (this.session !== s || !this.canAnswer(s)) return;
    faults.push({ prefix: "vx.answers.", kind: "fail_set", times: 3 });
    this.give(s, i, second);
    await wait(500);
    await this.restart();
  }

  storeFault(): void {
    const kind = pick(this.rng, [
      "fail_set",
      "fail_set",
      "fail_get",
      "fail_remove",
      "hang",
    ] as const);
    const times = 1 + Math.floor(this.rng() * 3);
    const hangMs = 1000 + Math.floor(this.rng() * 6000);
    // A call that is slow and then lands: past the 2 s bound its outcome is unknown, not failed.
    const slow = this.more() < 0.4;
    const prefix = slow ? pick(this.more, ["vx.", "vx.answers.", "vx.answerParts."]) : "vx.";
    this.world.store.faults.push({ prefix, kind: slow ? "slow" : kind, times, hangMs });
    this.oracle.note(`store fault ${slow ? `slow (${hangMs} ms) on ${prefix}` : kind}`);
  }

  // --- after healing ---------------------------------------------------------------------------

  // A closed attempt leads to the receipt screen, which clears what the player could not.
  async receiptScreen(): Promise<void> {
    const s = this.session;
    if (!s || !s.active || s.inProgress) return;
    const receipt = await this.gateway.receipt(schoolId, this.attemptId);
    if (receipt.ok) await clearClosedAttempt(this.world.store, this.attemptId);
  }

  async settle(): Promise<void> {
    const s = this.session;
    for (let round = 0; round < 4 && s && s.active && s.inProgress; round++) {
      await this.sessionEnded();
      if (this.session !== s) return this.settle();
      if (!this.oracle.leaseGivenUp && !s.writerGranted)
        this.oracle.note(`take over -> ${await s.takeOver()}`);
      if (s.conflicts && s.writerGranted) await this.resolve(this.sc.resolve);
      // A refused answer is changed: the student picks again.
      for (const i of s.snapshot().rejected) {
        let answer = randomAnswer(this.rng, this.body(i, s.view.attempt.items));
        if (answersEqual(answer, s.answers[i] ?? null)) answer = null;
        this.give(s, i, answer);
      }
      if (s.persistenceError || s.pointerPersistenceError || s.grantToPersist)
        await s.retryPersistence();
      await s.flush();
      await wait(2000);
    }
  }
}

export async function runRoadScenario(sc: RoadScenario): Promise<RoadOracle> {
  const rng = seededRandom(sc.seed);
  const run = new RoadRun(sc, rng);
  const { world, oracle } = run;
  const actions = 25 + Math.floor(rng() * 25);
  if (sc.deadline)
    run.setDeadline(world.service.serverNow() + actions * 2500 + 90000 + Math.floor(rng() * 60000));

  run.startApp();
  await run.open(sc.purpose === "assignment");
  run.startTick();
  run.startClockSteps();
  if (sc.outage) run.labOutage(340000 + Math.floor(rng() * 80000));

  for (let step = 0; step < actions && !run.finished; step++) {
    await run.sessionEnded();
    if (sc.others && run.chance(0.04)) await run.lostReplyThenTakenOver();
    const r = rng();
    const s = run.session;
    if (r < 0.34) await run.commit();
    else if (r < 0.4) await run.mark();
    else if (r < 0.52) run.transportFault();
    else if (r < 0.58) run.storeFault();
    else if (r < 0.63) await run.restart();
    else if (r < 0.68) run.labEvent();
    else if (r < 0.7) run.labFault();
    else if (r < 0.72 && sc.skew) run.clockJump();
    else if (r < 0.73) await run.offlineSubmit();
    else if (r < 0.75) await run.downWhileSaveIsOut();
    else if (r < 0.765) await run.copyFallsBehind();
    else if (r < 0.795 && sc.others) run.otherDeviceSaves();
    else if (r < 0.815 && sc.others) run.otherDeviceTakesOver();
    else if (r < 0.82 && sc.others) await run.otherDeviceSubmits();
    else if (r < 0.835 && sc.others && sc.deadline) {
      world.service.extend(run.attemptId, 5);
      oracle.note("teacher extended by 5 minutes");
    } else if (r >= 0.835 && r < 0.85) await run.refusedSubmit();
    else if (r >= 0.835 && r < 0.86) await run.signOutSending();
    else if (r >= 0.835 && r < 0.875 && sc.paper) run.paperChanges();
    else if (r >= 0.875 && r < 0.89 && sc.others) await run.marksMeet();
    else if (r >= 0.89 && r < 0.9 && sc.others) await run.takenOverWhileUnsent();
    else if (r >= 0.9 && r < 0.91 && sc.others) await run.wronglyClosedAfterTakeover();
    else if (s && s.active && s.inProgress && s.conflicts && s.writerGranted && rng() < 0.5) {
      await run.resolve(rng() < 0.5 ? "device" : "server");
    } else if (s && s.active && s.inProgress && s.snapshot().status === "blocked" && !s.conflicts) {
      if (sc.others && rng() < 0.3) oracle.leaseGivenUp = true;
      else if (!oracle.leaseGivenUp) oracle.note(`take over -> ${await s.takeOver()}`);
    }
    await wait(Math.floor(rng() * 2500));
  }

  // Heal everything, as the connection and the store come back; the student then does what the
  // player asks, and a quiet stretch passes (long enough for the integrity outbox's backoff).
  world.handler.faults.length = 0;
  world.store.heal();
  run.healLab();
  oracle.note("healed");
  await wait(25000);
  await run.settle();
  await wait(65000);
  oracle.checkNotStuck();
  const s = run.session;
  if (sc.submit && s?.active && s.inProgress && !oracle.leaseGivenUp) {
    const receipt = await s.submit();
    oracle.note(`submit -> ${receipt?.code ?? "none"}`);
    const after = oracle.record();
    // Handed in, or closed at the deadline while the submit was on its way.
    oracle.check(
      !receipt || (after.state !== "in_progress" && receipt.state === after.state),
      "a receipt while the service's attempt is not closed as the receipt says",
    );
  }
  await wait(sc.deadline ? 6 * 60000 : 5 * 60000);
  // A deadline the teacher moved into the last seconds: the player's tick gets a moment to see it.
  const expiresAt = oracle.record().expiresAt;
  const left = expiresAt === null ? Infinity : Date.parse(expiresAt) - world.service.serverNow();
  if (left > -10000 && left < 15 * 60000) await wait(Math.max(0, left) + 10000);
  // After a long outage the outbox may wait out its longest backoff before the next pass.
  if (run.outageEndsAt !== null)
    await wait(Math.max(0, run.outageEndsAt - Date.now() + maxBackoffMs + OUTBOX_INTERVAL_MS));
  await run.receiptScreen();
  run.stop();
  oracle.verify(run.lab.service.received());
  run.session?.dispose();
  return oracle;
}
