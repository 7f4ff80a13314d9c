import { answeredCount, answersEqual } from "../../../shared/model/answers";
import type { Answer } from "../../../shared/model/types";
import { copyPartsPrefix, headParts, partKeys } from "../../sync/copyStore";
import { deviceCopyKey, parseDeviceCopy } from "../../sync/deviceCopy";
import { storeTimeoutMs } from "../../sync/store";
import { localAnswers, localMarks } from "../../sync/queue";
import { mapItems, type ItemIdentity } from "../../sync/paperMap";
import { activeAttemptKey, openAttemptKey, writerGrantKey } from "../records";
import type { AttemptSession } from "../session";
import type { SessionSnapshot } from "../snapshot";
import type { World } from "./harness";
import type { SaveResponsesRequest } from "../../../core/service";
import type { AttemptGateway } from "../../sync/gateway";

// The oracle of the answer road: it records what the student meant, what reached the device
// copy and the service, and who wrote what, and checks the road's invariants against it while a
// scenario runs and once it has healed. A scenario driver (scenario.ts) plays the student and
// the faults; practice flows reuse the same oracle with their own driver.

export type Purpose = "assignment" | "practice";

/** The student's last committed value of an item, and what else may still stand for it. */
interface Intent {
  answer: Answer;
  /** Service time of the commit. */
  at: number;
  /** Local (test) time of the commit, to compare with store failures. */
  localAt: number;
  /** Values sent by earlier sessions without an answer; one may still land after a restart. */
  also: Answer[];
  /** Copy writes that had failed or stalled when it was committed. */
  failuresBefore?: number;
}

interface OtherWrite {
  answer: Answer;
  at: number;
  revision: number;
}

interface SentSave {
  session: number;
  /** In the service's paper's positions. */
  request: SaveResponsesRequest;
  answered: boolean;
  /** A revision conflict may answer a duplicate whose first copy landed: the device cannot
   * tell, so the outcome stays as unknown as with no reply. */
  outcomeUnknown: boolean;
}

const copyKeyOf = (attemptId: string) => deviceCopyKey(attemptId);

export class RoadOracle {
  readonly problems: string[] = [];
  readonly trace: string[] = [];
  readonly intent = new Map<number, Intent>();
  /** Keystrokes since the last commit, per item. */
  readonly drafts = new Map<number, Answer[]>();
  /** Every answer the student committed, per item. */
  readonly given = new Map<number, Answer[]>();
  /** The student's last count mark per item, and when (service and local time). */
  readonly markIntent = new Map<number, { counted: boolean; at: number; localAt: number }>();
  /** When another device changed each item's count mark (service time). */
  readonly otherMarkedAt = new Map<number, number[]>();
  /** Items whose mark here was not yet saved when another device handed the test in. */
  readonly marksHandedInWithout = new Set<number>();
  /**
   * Offsets of the service's clock to the computer's, one per view this device received, each
   * with the furthest the computer's clock has been since (a clock set back gives no time back).
   */
  private readonly clockOffsets: { offset: number; furthest: number }[] = [];
  /** The computer's clock, as the session reads it. */
  clientNow: () => number = () => Date.now();
  /** Another device's accepted writes, per item, oldest first. */
  readonly otherWrites = new Map<number, OtherWrite[]>();
  /** Groups (by item) whose marks another device changed. */
  readonly otherMarked = new Set<number>();
  /** Another device's count marks this device has neither shown nor decided about yet. */
  readonly otherMarksUnseen = new Map<number, boolean>();
  /** Items whose group a selection conflict listed. */
  readonly listedMarks = new Set<number>();
  /** Items whose mark here was not yet on the service when another device changed their group. */
  readonly marksUnsentWhenChanged = new Set<number>();
  /** Another device's answers this device has neither shown nor decided about yet. */
  readonly otherUnseen = new Map<number, Answer>();
  /** What each item held before the first of another device's writes this device has not seen. */
  readonly otherUnseenFrom = new Map<number, Answer>();
  /** A conflict panel showed at some point. */
  everAsked = false;
  /** Items a conflict panel listed. */
  readonly listed = new Set<number>();
  /** Items (and count-mark items) asked about because an unanswered save may have been written
   * over; the question stays open across restarts until the student chooses. */
  readonly askedUnknowable = new Set<number>();
  readonly askedUnknowableMarks = new Set<number>();
  /** Every answer that reached a successfully written device copy, by item. */
  readonly durable = new Map<number, Answer[]>();
  /** Local times at which a write or removal of the device copy failed or stalled. */
  readonly copyFailures: number[] = [];
  /** Device-copy writes still waiting on the store. */
  pendingCopyWrites = 0;
  /** Whether a store call has been waiting longer than the session's bound. */
  private storeStalled: () => boolean = () => false;
  /** The device copy on the store now, as item → answer; null when there is none. */
  copyNow: Map<number, Answer> | null = null;
  /** The revision the service's last change of the paper left. */
  paperRevision = 0;
  /** Writer epochs this device obtained: the start's and its own takeovers'. */
  readonly ownEpochs = new Set<number>();
  readonly sent: SentSave[] = [];
  /** Answers a class test sent while no copy could be written, with the epoch they went under. */
  readonly blindSends = new Map<number, { answer: Answer; epoch: number; session: number }[]>();
  /** Lab events recorded on this computer, by id. */
  readonly recordedEvents = new Set<string>();
  sessionNo = 0;
  /** Sends the copy restored at the last opening listed as unconfirmed: all the device knew. */
  private restoredUnconfirmed: { itemIndex: number; answer: Answer }[] = [];
  private restoredUnconfirmedMarks: { itemIndex: number; counted: boolean }[] = [];
  handedInElsewhere = false;
  /** Since when (service time) the player was told its attempt is closed, or held no lease. */
  private watchfulSince: number | null = null;
  /** Items whose answer here was not yet saved when another device handed the test in. */
  readonly handedInWithout = new Set<number>();
  /** The device copy the last read of it found: whether it was fenced, and its writer epoch. */
  private lastRead: {
    fenced: boolean;
    epoch: number | undefined;
    baseRevision: number | undefined;
    /** The copy kept an open question (a run since restarted asked it). */
    asking: boolean;
    unconfirmed: { itemIndex: number; answer: Answer }[];
    unconfirmedMarks: { itemIndex: number; counted: boolean }[];
  } | null = null;
  /** The same, for the copy the watched session restored when it opened. */
  private restored: {
    fenced: boolean;
    epoch: number | undefined;
    baseRevision: number | undefined;
    asking: boolean;
  } | null = null;
  session: AttemptSession | null = null;
  /** The service's answers as the last read of the attempt found them. */
  private lastReadAnswers: Answer[] = [];
  leaseGivenUp = false;
  private logSeen = 0;
  private lastRevision = 0;
  /** Item → who wrote the service's current value, and at which revision. */
  private readonly lastWriter = new Map<number, { other: boolean; revision: number }>();
  private marksWriter = { other: false, revision: 0 };

  constructor(
    readonly world: World,
    readonly attemptId: string,
    readonly purpose: Purpose,
    readonly membershipId: string,
    readonly schoolId: string,
  ) {
    this.observeStore();
    const record = this.record();
    this.ownEpochs.add(record.writerEpoch);
    this.lastRevision = record.revision;
  }

  // --- what happened -------------------------------------------------------------------------

  note(line: string): void {
    this.trace.push(`${new Date(Date.now()).toISOString().slice(11, 23)} ${line}`);
  }

  check(ok: boolean, what: string): void {
    if (!ok) this.problems.push(`${what} (after: ${this.trace.slice(-3).join(" | ")})`);
  }

  record() {
    return this.world.service.inspect(this.attemptId)!.record;
  }

  // The oracle keeps everything by position in the service's paper as it is now. The paper can
  // change under the open test; a session, a copy or a save may still speak of the one before.

  /** From positions in `items` to positions in the service's paper now (null: gone from it). */
  private toPaperFrom(items: readonly ItemIdentity[]): (i: number) => number | null {
    const map = mapItems(items, this.record().items);
    return (i) => (map ? (map[i] ?? null) : i);
  }

  /** Where the session's item `i` now is in the service's paper. */
  toPaper(session: AttemptSession, i: number): number | null {
    return this.toPaperFrom(session.view.attempt.items)(i);
  }

  /** Where the service's item `j` is in the paper the session shows (null: it has no such item). */
  private toSession(session: AttemptSession, j: number): number | null {
    const map = mapItems(this.record().items, session.view.attempt.items);
    return map ? (map[j] ?? null) : j;
  }

  /** The session shows an answer for the service's item `j`, as far as it has that question. */
  private shownBy(answers: readonly Answer[], session: AttemptSession, j: number): Answer {
    const k = this.toSession(session, j);
    return k === null ? null : (answers[k] ?? null);
  }

  /** The session has not yet learned of a change of the paper. */
  private behindPaper(session: AttemptSession): boolean {
    return mapItems(session.view.attempt.items, this.record().items) !== null;
  }

  /**
   * The service changed the paper: everything known per item moves with its question; what
   * belonged to a question now gone (or replaced by a new version) no longer counts.
   */
  paperChanged(before: readonly ItemIdentity[]): void {
    this.readLog();
    const map = mapItems(before, this.record().items);
    this.lastRevision = this.record().revision;
    this.paperRevision = this.record().revision;
    if (!map) return;
    this.note(`the paper changed: ${JSON.stringify(map)}`);
    const at = (i: number) => map[i] ?? null;
    const move = <T>(values: Map<number, T>) => {
      const entries = [...values];
      values.clear();
      for (const [i, v] of entries) {
        const j = at(i);
        if (j !== null) values.set(j, v);
      }
    };
    const moveSet = (values: Set<number>) => {
      const entries = [...values];
      values.clear();
      for (const i of entries) if (at(i) !== null) values.add(at(i)!);
    };
    const moveList = <T extends { itemIndex: number }>(list: readonly T[]): T[] =>
      list.flatMap((e) =>
        at(e.itemIndex) === null ? [] : [{ ...e, itemIndex: at(e.itemIndex)! }],
      );
    move(this.intent);
    move(this.drafts);
    move(this.given);
    move(this.markIntent);
    move(this.otherMarkedAt);
    move(this.otherWrites);
    move(this.otherUnseen);
    move(this.otherUnseenFrom);
    move(this.durable);
    move(this.blindSends);
    move(this.lastWriter);
    if (this.copyNow) move(this.copyNow);
    moveSet(this.marksHandedInWithout);
    moveSet(this.otherMarked);
    move(this.otherMarksUnseen);
    moveSet(this.listedMarks);
    moveSet(this.marksUnsentWhenChanged);
    moveSet(this.listed);
    moveSet(this.askedUnknowable);
    moveSet(this.askedUnknowableMarks);
    moveSet(this.handedInWithout);
    for (const e of this.sent)
      e.request = {
        ...e.request,
        responses: moveList(e.request.responses),
        ...(e.request.selections && { selections: moveList(e.request.selections) }),
      };
    this.restoredUnconfirmed = moveList(this.restoredUnconfirmed);
    this.restoredUnconfirmedMarks = moveList(this.restoredUnconfirmedMarks);
    const read: Answer[] = this.record().items.map(() => null);
    this.lastReadAnswers.forEach((a, i) => {
      if (at(i) !== null) read[at(i)!] = a;
    });
    this.lastReadAnswers = read;
  }

  private observeStore(): void {
    const store = this.world.store;
    const key = copyKeyOf(this.attemptId);
    // A write that outlasted the session's store bound landed, but the session could not know:
    // for it the store stalled.
    const slow = (since: number) => {
      if (Date.now() - since > storeTimeoutMs) this.copyFailures.push(Date.now());
    };
    const observe = <T>(call: Promise<T>, value: string | null): Promise<T> => {
      this.pendingCopyWrites += 1;
      const since = Date.now();
      call.then(
        () => {
          this.pendingCopyWrites -= 1;
          slow(since);
          this.copyWritten(value);
        },
        () => {
          this.pendingCopyWrites -= 1;
          this.copyFailures.push(Date.now());
        },
      );
      return call;
    };
    // Every call, any key: the store takes one at a time, so one stalled call stalls the copy.
    const outstanding = new Map<number, number>();
    let calls = 0;
    const tracked =
      <A extends unknown[], T>(call: (...args: A) => Promise<T>) =>
      (...args: A): Promise<T> => {
        const id = calls++;
        outstanding.set(id, Date.now());
        const done = () => outstanding.delete(id);
        const result = call(...args);
        result.then(done, done);
        return result;
      };
    this.storeStalled = () =>
      [...outstanding.values()].some((since) => Date.now() - since > storeTimeoutMs);
    const set = tracked(store.set.bind(store));
    const remove = tracked(store.remove.bind(store));
    const get = tracked(store.get.bind(store));
    // What the opening session restored: a copy written once its run had shut out every earlier
    // save explains all the service holds under its epoch.
    store.get = (k) =>
      k !== key
        ? get(k)
        : get(k).then((text) => {
            const whole = this.joined(text);
            const copy = whole === null ? null : parseDeviceCopy(whole);
            const at = copy ? this.copyPositions(copy) : null;
            this.lastRead = copy
              ? {
                  fenced: copy.fenced === true,
                  epoch: copy.writerEpoch,
                  baseRevision: copy.baseRevision,
                  asking: !!copy.unresolved,
                  unconfirmed: (copy.unconfirmed ?? []).flatMap((u) =>
                    at!(u.itemIndex) === null ? [] : [{ ...u, itemIndex: at!(u.itemIndex)! }],
                  ),
                  unconfirmedMarks: (copy.unconfirmedMarks ?? []).flatMap((u) =>
                    at!(u.itemIndex) === null ? [] : [{ ...u, itemIndex: at!(u.itemIndex)! }],
                  ),
                }
              : null;
            return text;
          });
    // A part that cannot be written keeps the head from being written: the copy failed too.
    const part = <T>(call: Promise<T>): Promise<T> => {
      this.pendingCopyWrites += 1;
      const since = Date.now();
      call.then(
        () => {
          this.pendingCopyWrites -= 1;
          slow(since);
        },
        () => {
          this.pendingCopyWrites -= 1;
          this.copyFailures.push(Date.now());
        },
      );
      return call;
    };
    const isPart = (k: string) => k.startsWith(copyPartsPrefix);
    store.set = (k, v) =>
      k === key ? observe(set(k, v), v) : isPart(k) ? part(set(k, v)) : set(k, v);
    store.remove = (k) => (k === key ? observe(remove(k), null) : remove(k));
  }

  /** The copy's text, joined from the parts its head names as the store holds them now. */
  private joined(text: string | null): string | null {
    const parts = headParts(text);
    if (!parts) return text;
    let whole = "";
    for (const k of partKeys(parts.attemptId, parts)) {
      const piece = this.world.store.data.get(k);
      if (piece === undefined) return "";
      whole += piece;
    }
    return whole;
  }

  // A copy's positions are those of the paper it was written under.
  private copyPositions(copy: { versionIds?: string[] }): (i: number) => number | null {
    return copy.versionIds
      ? this.toPaperFrom(copy.versionIds.map((versionId) => ({ versionId })))
      : (i) => i;
  }

  private copyWritten(written: string | null): void {
    const value = this.joined(written);
    const parsed = value === null ? null : parseDeviceCopy(value);
    const at = parsed ? this.copyPositions(parsed) : (i: number) => i;
    const answers = (parsed?.answers ?? []).flatMap((a) =>
      at(a.itemIndex) === null ? [] : [{ ...a, itemIndex: at(a.itemIndex)! }],
    );
    this.copyNow = parsed === null ? null : new Map(answers.map((a) => [a.itemIndex, a.answer]));
    // A newer copy that overtook the one written for a batch holds the batch as sent.
    const sent = (parsed?.unconfirmed ?? []).flatMap((a) =>
      at(a.itemIndex) === null ? [] : [{ ...a, itemIndex: at(a.itemIndex)! }],
    );
    for (const a of [...answers, ...sent]) {
      this.durable.set(
        a.itemIndex,
        [...(this.durable.get(a.itemIndex) ?? []), a.answer].slice(-30),
      );
    }
  }

  /** The store is failing now, or failed for the copy at or after `since` (local time). */
  storeFailedSince(since: number): boolean {
    return this.pendingCopyWrites > 0 || this.copyFailures.some((at) => at >= since);
  }

  /** The gateway this device uses, watched: saves are checked as they leave. */
  watchGateway(gateway: AttemptGateway): AttemptGateway {
    return {
      ...gateway,
      get: async (s, a) => {
        const res = await gateway.get(s, a);
        const answers = (res.ok ? (res.value as { attempt?: { answers?: unknown } }) : null)
          ?.attempt?.answers;
        if (Array.isArray(answers)) this.lastReadAnswers = answers as Answer[];
        if (res.ok) this.clockFrom(res.value);
        return res;
      },
      submit: (s, a) => gateway.submit(s, a),
      receipt: (s, a) => gateway.receipt(s, a),
      takeOver: async (s, a) => {
        const res = await gateway.takeOver(s, a);
        const epoch = (res.ok ? (res.value as { attempt?: { writerEpoch?: unknown } }) : null)
          ?.attempt?.writerEpoch;
        if (typeof epoch === "number") this.ownEpochs.add(epoch);
        if (res.ok) this.clockFrom(res.value);
        return res;
      },
      save: async (s, a, request) => {
        const session = this.session;
        const inPaper =
          session && this.behindPaper(session)
            ? {
                ...request,
                responses: request.responses.flatMap((r) => {
                  const j = this.toPaper(session, r.itemIndex);
                  return j === null ? [] : [{ ...r, itemIndex: j }];
                }),
                ...(request.selections && {
                  selections: request.selections.flatMap((m) => {
                    const j = this.toPaper(session, m.itemIndex);
                    return j === null ? [] : [{ ...m, itemIndex: j }];
                  }),
                }),
              }
            : request;
        this.saveLeaving(inPaper);
        const entry: SentSave = {
          session: this.sessionNo,
          request: inPaper,
          answered: false,
          outcomeUnknown: true,
        };
        this.sent.push(entry);
        const res = await gateway.save(s, a, request);
        entry.answered = res.ok || res.error.code !== null;
        entry.outcomeUnknown =
          !entry.answered || (!res.ok && res.error.code === "REVISION_CONFLICT");
        return res;
      },
    };
  }

  // Durable before sent: practice never sends what no written copy held; a class test may,
  // only while the copy could not be written (the storage warning shows then).
  private saveLeaving(request: SaveResponsesRequest): void {
    const storeFailing =
      this.pendingCopyWrites > 0 ||
      this.storeStalled() ||
      this.copyFailures.some((at) => at >= Date.now() - 2500);
    for (const r of request.responses) {
      // Not in the copy on the store now, it goes out without one, even if an older copy held
      // the same value (the copy now may hold an earlier answer for it).
      const copied = this.copyNow?.get(r.itemIndex);
      if (copied === undefined || !answersEqual(copied, r.answer)) {
        const blind = this.blindSends.get(r.itemIndex) ?? [];
        blind.push({ answer: r.answer, epoch: request.writerEpoch ?? 0, session: this.sessionNo });
        this.blindSends.set(r.itemIndex, blind);
      }
      const held = (this.durable.get(r.itemIndex) ?? []).some((a) => answersEqual(a, r.answer));
      if (held) continue;
      // A write of the copy meant to hold this answer failed: the session may still be giving
      // back room and trying again, the store slow behind it, when it gives up and sends.
      const want = this.intent.get(r.itemIndex);
      const failedSinceCommit =
        want?.failuresBefore !== undefined &&
        this.copyFailures.length > want.failuresBefore &&
        answersEqual(want.answer, r.answer);
      if (this.purpose === "practice")
        this.check(false, `practice sent answer ${r.itemIndex} that no device copy held`);
      else {
        this.check(
          storeFailing || failedSinceCommit,
          `answer ${r.itemIndex} was sent before any device copy held it, with the store working`,
        );
        // The student must know the answer is on its way without a copy on this computer.
        const s = this.session;
        this.check(
          !s?.active || s.snapshot().localPersistenceError,
          `answer ${r.itemIndex} was sent without a device copy while no storage warning showed`,
        );
      }
    }
  }

  private sentUnconfirmed(index: number, answer: Answer): boolean {
    // An acknowledgement the copy could not record leaves the send unconfirmed on the device.
    if (
      this.restoredUnconfirmed.some((u) => u.itemIndex === index && answersEqual(u.answer, answer))
    )
      return true;
    return this.sent.some(
      (s) =>
        !s.answered &&
        s.request.responses.some((r) => r.itemIndex === index && answersEqual(r.answer, answer)),
    );
  }

  // A save that got no reply, then another device's lease and two writes since: the save may
  // have landed and been written over, and nothing on the device can tell. Asking is right.
  // The same holds for what the restored copy listed as unconfirmed (its reply may have come
  // when the copy could not record it), judged from the copy's epoch and base revision.
  private mayBeOverwritten(holds: (request: SaveResponsesRequest) => boolean): boolean {
    const record = this.record();
    const overwritable = (epoch: number | undefined, revision: number | undefined) =>
      epoch !== undefined &&
      epoch !== record.writerEpoch &&
      (revision === undefined || record.revision >= revision + 2);
    const restored = this.restored;
    if (
      restored &&
      // A run since restarted (one at sign-out, say) may have asked already, its base since moved.
      overwritable(restored.epoch, restored.asking ? undefined : restored.baseRevision) &&
      holds({
        expectedRevision: restored.baseRevision ?? 0,
        responses: this.restoredUnconfirmed,
        selections: this.restoredUnconfirmedMarks,
      })
    )
      return true;
    return this.sent.some(
      (s) =>
        s.outcomeUnknown &&
        overwritable(s.request.writerEpoch, s.request.expectedRevision) &&
        holds(s.request),
    );
  }

  private sentMarkUnconfirmed(index: number, counted: boolean): boolean {
    if (this.restoredUnconfirmedMarks.some((u) => u.itemIndex === index && u.counted === counted))
      return true;
    return this.sent.some(
      (s) =>
        !s.answered &&
        (s.request.selections ?? []).some((m) => m.itemIndex === index && m.counted === counted),
    );
  }

  /** A view reached this device: the session may take the service's clock from it. */
  clockFrom(view: unknown): void {
    const serverTime = (view as { serverTime?: unknown } | null)?.serverTime;
    const at = typeof serverTime === "string" ? Date.parse(serverTime) : NaN;
    const now = this.clientNow();
    if (Number.isFinite(at)) this.clockOffsets.push({ offset: at - now, furthest: now });
  }

  /** The computer's clock is about to be changed: how far it had got counts from here on. */
  clockMoving(): void {
    const now = this.clientNow();
    for (const r of this.clockOffsets) r.furthest = Math.max(r.furthest, now);
  }

  /** Another device's save, made through the service's test control. */
  otherSaved(index: number, answer: Answer, revision: number, before: Answer): void {
    this.readLog();
    // An earlier write of another device's this device has not read yet: the base it compares
    // with is still what the item held before that one, even when the screen happened to match.
    const prev = this.lastWriter.get(index);
    const unheard = !!prev?.other && prev.revision > (this.session?.queue.revision ?? -1);
    this.lastWriter.set(index, { other: true, revision });
    this.lastRevision = revision;
    // Saving the value the service already held changes nothing anyone could see.
    if (answersEqual(before, answer)) return;
    this.listed.delete(index);
    const list = this.otherWrites.get(index) ?? [];
    list.push({ answer, at: this.world.service.serverNow(), revision });
    this.otherWrites.set(index, list);
    this.lastWriter.set(index, { other: true, revision });
    this.lastRevision = revision;
    const s = this.session;
    const mine = s ? this.shownBy(s.snapshot().answers, s, index) : null;
    if (!this.otherUnseen.has(index) && !unheard) this.otherUnseenFrom.set(index, before);
    if (!answersEqual(mine, answer)) this.otherUnseen.set(index, answer);
    else this.otherUnseen.delete(index);
  }

  otherMarkedItem(
    index: number,
    revision: number,
    counted: boolean,
    markedBefore: readonly number[],
  ): void {
    this.readLog();
    this.otherMarked.add(index);
    // A mark of this device's in the same group that the service did not hold yet: from here
    // on, only a selection conflict may set it aside. A mark another device has itself changed
    // since differs on the service because of that change, not for want of sending.
    const group = this.record().choiceGroups.find((g) => g.itemIndexes.includes(index));
    for (const [k, want] of this.markIntent) {
      const changedSince = (this.otherMarkedAt.get(k) ?? []).some((at) => at >= want.at);
      if (
        group?.itemIndexes.includes(k) &&
        markedBefore.includes(k) !== want.counted &&
        !changedSince
      )
        this.marksUnsentWhenChanged.add(k);
    }
    const s = this.session;
    const k = s ? this.toSession(s, index) : null;
    if (s && k !== null && s.marked.has(k) === counted) this.otherMarksUnseen.delete(index);
    else this.otherMarksUnseen.set(index, counted);
    this.otherMarkedAt.set(index, [
      ...(this.otherMarkedAt.get(index) ?? []),
      this.world.service.serverNow(),
    ]);
    this.marksWriter = { other: true, revision };
    this.lastRevision = revision;
  }

  /** A count mark the session took: the student's new intent for that item. */
  marked(index: number, counted: boolean, at: number, localAt: number): void {
    this.marksUnsentWhenChanged.delete(index);
    this.markIntent.set(index, { counted, at, localAt });
  }

  /**
   * A keystroke: on screen, not yet committed. The first since a commit starts from what the
   * screen showed, which stays this device's answer while the text is a draft.
   */
  typed(index: number, answer: Answer, shownBefore: Answer): void {
    if (!this.drafts.has(index))
      this.given.set(index, [...(this.given.get(index) ?? []), shownBefore].slice(-50));
    this.drafts.set(index, [...(this.drafts.get(index) ?? []), answer]);
  }

  /** A commit the session acted on (it queued the answer): the student's new intent. */
  committed(index: number, answer: Answer): void {
    this.drafts.delete(index);
    this.given.set(index, [...(this.given.get(index) ?? []), answer].slice(-50));
    this.intent.set(index, {
      answer,
      at: this.world.service.serverNow(),
      localAt: Date.now(),
      also: [],
      failuresBefore: this.copyFailures.length,
    });
  }

  /** Another device handed the test in: what this device had not saved by then is not lost by it. */
  closedElsewhere(): void {
    this.handedInElsewhere = true;
    const held = this.record().answers;
    for (const [i, want] of this.intent) {
      if (!answersEqual(held[i] ?? null, want.answer)) this.handedInWithout.add(i);
    }
    const marked = this.record().countMarked;
    for (const [i, want] of this.markIntent) {
      if (marked.includes(i) !== want.counted) this.marksHandedInWithout.add(i);
    }
  }

  /** The student chose in the conflict panel; what they chose is what they mean now. */
  resolved(
    choice: "device" | "server",
    conflicts: SessionSnapshot["conflicts"],
    items: readonly ItemIdentity[],
  ): void {
    const now = this.world.service.serverNow();
    const at = this.toPaperFrom(items);
    for (const c of conflicts?.selections ?? []) {
      const chosen = choice === "server" ? c.serverMarked : c.deviceMarked;
      // Keeping the service's marks follows the service, which may have changed since the panel
      // read it: as for answers, another device's change since the student's own mark stands.
      const earlier = c.itemIndexes
        .map((i) => at(i))
        .flatMap((j) => (j === null ? [] : [this.markIntent.get(j)?.at ?? now]));
      const since = choice === "server" ? Math.min(now, ...earlier) : now;
      for (const i of c.itemIndexes) {
        const j = at(i);
        if (j === null) continue;
        this.otherMarksUnseen.delete(j);
        this.askedUnknowableMarks.delete(j);
        this.markIntent.set(j, { counted: chosen.includes(i), at: since, localAt: Date.now() });
      }
    }
    for (const c of conflicts?.answers ?? []) {
      const j = at(c.itemIndex);
      if (j === null) continue;
      this.otherUnseen.delete(j);
      this.askedUnknowable.delete(j);
      if (choice === "server") {
        const now = this.intent.get(j);
        this.intent.set(j, {
          answer: c.serverAnswer,
          at: now?.at ?? this.world.service.serverNow(),
          localAt: Date.now(),
          also: [],
        });
      }
    }
  }

  // --- while it runs ---------------------------------------------------------------------------

  watch(session: AttemptSession): void {
    this.session = session;
    this.watchfulSince = null;
    this.restored = this.lastRead;
    this.restoredUnconfirmed = this.lastRead?.unconfirmed ?? [];
    this.restoredUnconfirmedMarks = this.lastRead?.unconfirmedMarks ?? [];
    session.subscribe((snap) => this.checkSnapshot(session, snap));
  }

  /** Called once a simulated second: the service log since the last call, and the status now. */
  tick(): void {
    this.readLog();
    const s = this.session;
    if (s && s.active) {
      this.checkSnapshot(s, s.snapshot());
      this.checkCountdown(s);
    }
  }

  // Invariant 7, the deadline judged on the service's clock: the time left is the deadline less
  // the service's time, as one of the views this device received told it (read on the
  // computer's clock since), to the millisecond; never more than that reading allows, and, with
  // the computer's clock set back since, no less than the furthest it had got to allows. Until a
  // clock jump has been taken again, the countdown is known to be off.
  private checkCountdown(s: AttemptSession): void {
    const expiresAt = s.view.attempt.expiresAt;
    this.clockMoving();
    if (!s.inProgress || expiresAt === null || s.timing.clockStale) return;
    const end = Date.parse(expiresAt);
    const now = this.clientNow();
    const left = s.remaining();
    this.check(
      left !== null &&
        this.clockOffsets.some(
          (r) =>
            left <= Math.max(0, end - (now + r.offset)) + 1 &&
            left >= Math.max(0, end - (r.furthest + r.offset)) - 1,
        ),
      `the countdown says ${left} ms left, which no reading of the service's clock gives`,
    );
  }

  private readLog(): void {
    const { log, record } = this.world.service.inspect(this.attemptId)!;
    const end = record.expiresAt === null ? Infinity : Date.parse(record.expiresAt);
    for (; this.logSeen < log.length; this.logSeen++) {
      const l = log[this.logSeen]!;
      if (l.method !== "PATCH" || l.status !== 200) continue;
      const body = l.body as SaveResponsesRequest;
      const revision = l.revisionAfter ?? -1;
      this.check(
        revision === (l.revisionBefore ?? -2) + 1,
        "an accepted save did not advance the revision by one",
      );
      this.check(revision > this.lastRevision, "accepted revisions did not increase");
      this.lastRevision = Math.max(this.lastRevision, revision);
      this.check(Date.parse(l.at) < end, "a save was accepted after the deadline");
      if (this.purpose === "assignment") {
        this.check(
          this.ownEpochs.has(body.writerEpoch ?? -1),
          "a save under another device's lease was accepted",
        );
      }
      for (const r of body.responses ?? []) {
        const theirs = this.otherUnseen.get(r.itemIndex);
        // Accepted, as the rule has it: another device changed the answer and set it back to
        // what it was before (the base this device kept), so the service shows no change and
        // this device's unsent answer goes out unasked (seed 230509).
        const setBack =
          theirs !== undefined &&
          this.otherUnseenFrom.has(r.itemIndex) &&
          answersEqual(theirs, this.otherUnseenFrom.get(r.itemIndex)!);
        if (setBack && !answersEqual(theirs, r.answer))
          this.note(`accepted: ${r.itemIndex} set back by another device, overwritten unasked`);
        // Listed in the conflict panel, the student has seen both and chosen this device's. An
        // answer equal to one this device sent without learning the outcome cannot be told from
        // that send landing late; only a different one must have been shown.
        if (
          theirs !== undefined &&
          !setBack &&
          !answersEqual(theirs, r.answer) &&
          !this.listed.has(r.itemIndex) &&
          !this.sentUnconfirmed(r.itemIndex, theirs)
        ) {
          this.check(
            false,
            `this device overwrote another device's answer ${r.itemIndex} without showing the conflict`,
          );
        }
        this.otherUnseen.delete(r.itemIndex);
        this.lastWriter.set(r.itemIndex, { other: false, revision });
      }
      for (const m of body.selections ?? []) {
        const theirs = this.otherMarksUnseen.get(m.itemIndex);
        if (
          theirs !== undefined &&
          theirs !== m.counted &&
          !this.listedMarks.has(m.itemIndex) &&
          !this.sentMarkUnconfirmed(m.itemIndex, theirs) &&
          // The same tick sent before without learning the outcome: had it landed and the other
          // device then set the mark back to what this device last knew, nothing here can tell.
          !this.sentMarkUnconfirmed(m.itemIndex, m.counted)
        ) {
          this.check(
            false,
            `this device overwrote another device's count mark of ${m.itemIndex} without showing the conflict`,
          );
        }
        this.otherMarksUnseen.delete(m.itemIndex);
      }
      if ((body.selections ?? []).length > 0) this.marksWriter = { other: false, revision };
    }
  }

  private checkSnapshot(session: AttemptSession, snap: SessionSnapshot): void {
    if (!session.active) return;
    const watchful =
      !snap.closed && (snap.closing || (this.purpose === "assignment" && !session.writerGranted));
    if (!watchful) this.watchfulSince = null;
    else this.watchfulSince ??= this.world.service.serverNow();
    if (snap.conflicts && !this.everAsked)
      this.note(`a conflict shows: ${JSON.stringify(snap.conflicts)}`);
    if (snap.conflicts) this.everAsked = true;
    for (const conflict of snap.conflicts?.answers ?? []) {
      // In the service's paper's positions; a question gone from it asks nothing more.
      const j = this.toPaper(session, conflict.itemIndex);
      if (j === null) continue;
      const c = { ...conflict, itemIndex: j };
      const theirs = (this.otherWrites.get(c.itemIndex) ?? []).some((w) =>
        answersEqual(w.answer, c.serverAnswer),
      );
      // The one conflict this device can cause itself, and cannot know it did: a save it sent
      // while no copy could be written landed, and either another device has taken the test
      // over since, or (from before a restart) the copy the reopened session restored was
      // written before its run shut earlier saves out, or under another epoch. Neither epoch
      // nor copy vouches for it then; asking is the safe answer. A fenced copy of the same
      // epoch explains everything, so a conflict then is this device's own fault.
      const restored = this.restored;
      const ownBlind = (this.blindSends.get(c.itemIndex) ?? []).some(
        (b) =>
          (b.epoch !== this.record().writerEpoch ||
            (b.session < this.sessionNo &&
              !!restored &&
              (!restored.fenced || restored.epoch !== b.epoch))) &&
          answersEqual(b.answer, c.serverAnswer),
      );
      if (ownBlind)
        this.note(`a conflict on ${c.itemIndex} from this device's own save sent without a copy`);
      // A save that got no reply, then another device's lease and two writes since: the save may
      // have landed and been written over, and nothing on the device can tell. Asking is right.
      const ownUnanswered =
        this.askedUnknowable.has(c.itemIndex) ||
        this.mayBeOverwritten((r) =>
          r.responses.some(
            (x) => x.itemIndex === c.itemIndex && !answersEqual(x.answer, c.serverAnswer),
          ),
        );
      if (ownUnanswered) this.askedUnknowable.add(c.itemIndex);
      this.check(
        theirs || ownBlind || ownUnanswered,
        `a conflict on ${c.itemIndex} that no other device caused`,
      );
      // This device's side is an answer the student gave, never a draft typed since.
      this.check(
        (this.given.get(c.itemIndex) ?? []).some((a) => answersEqual(a, c.deviceAnswer)),
        `the conflict on ${c.itemIndex} offers as this device's an answer the student never gave: ${JSON.stringify(c.deviceAnswer)}`,
      );
      this.listed.add(c.itemIndex);
    }
    for (const c of snap.conflicts?.selections ?? []) {
      const items = c.itemIndexes.map((i) => this.toPaper(session, i));
      if (items.includes(null)) continue;
      for (const i of items) this.listedMarks.add(i!);
      const serverMarked = c.serverMarked.map((i) => this.toPaper(session, i));
      const ownUnanswered =
        items.some((i) => this.askedUnknowableMarks.has(i!)) ||
        this.mayBeOverwritten((r) =>
          (r.selections ?? []).some(
            (m) => items.includes(m.itemIndex) && m.counted !== serverMarked.includes(m.itemIndex),
          ),
        );
      if (ownUnanswered) for (const i of items) this.askedUnknowableMarks.add(i!);
      this.check(
        ownUnanswered || items.some((i) => this.otherMarked.has(i!)),
        `a selection conflict in ${c.sectionId} that no other device caused`,
      );
    }
    // Once the screen shows the other device's answer (or the student gave the same), whatever
    // the student gives next is given knowingly.
    for (const [i, theirs] of this.otherUnseen) {
      if (answersEqual(this.shownBy(snap.answers, session, i), theirs)) this.otherUnseen.delete(i);
    }
    for (const [i, theirs] of this.otherMarksUnseen) {
      const k = this.toSession(session, i);
      if (k !== null && snap.marked.includes(k) === theirs) this.otherMarksUnseen.delete(i);
    }
    // A paper changed since the session last heard from the service is news to it, like another
    // device's write.
    if (snap.status !== "saved" || snap.closed || this.behindPaper(session)) return;
    this.check(snap.rejected.length === 0, "saved shown while an answer is refused");
    this.check(snap.conflicts === null, "saved shown while a conflict is open");
    const record = this.record();
    const known = session.queue.revision;
    // Another device's write after this device last heard from the service stays unknown here
    // until it saves or reads again; everything else the service holds, the screen must show.
    const unseen = (i: number) => {
      const w = this.lastWriter.get(i);
      return !!w && w.other && w.revision > known;
    };
    snap.answers.forEach((a, i) => {
      if (unseen(i)) return;
      this.check(
        answersEqual(a, record.answers[i] ?? null),
        `saved shown while answer ${i} differs from the service's`,
      );
    });
    if (!(this.marksWriter.other && this.marksWriter.revision > known)) {
      this.check(
        snap.marked.join() === record.countMarked.join(),
        "saved shown while the counted set differs from the service's",
      );
    }
  }

  // --- restarts and session ends -----------------------------------------------------------------

  /** A session is about to be torn down: the saves it sent without an answer may still land. */
  leaving(): void {
    // Copy writes still waiting for a slow store go down with the app: the store stalled.
    if ((this.session?.copyLedger.busy ?? 0) > 0) {
      this.copyFailures.push(Date.now());
      this.note("the app goes down with copy writes still waiting for the store");
    }
    for (const s of this.sent) {
      if (s.session !== this.sessionNo || s.answered) continue;
      for (const r of s.request.responses) {
        const want = this.intent.get(r.itemIndex);
        if (want && !want.also.some((a) => answersEqual(a, r.answer))) want.also.push(r.answer);
      }
    }
    this.sessionNo += 1;
  }

  /**
   * After reopening, the screen shows what the student meant, unless the store really failed
   * since that answer was given: then what the last written copy (or, without one, the service)
   * held is what the device could know.
   */
  reopened(session: AttemptSession): void {
    if (!session.inProgress) return;
    const record = this.record();
    const here = (i: number) => this.toSession(session, i);
    for (const [i, want] of this.markIntent) {
      if (here(i) === null) continue;
      const shown = session.marked.has(here(i)!);
      if (shown === want.counted) continue;
      const group = record.choiceGroups.find((g) => g.itemIndexes.includes(i));
      const changedElsewhere = !!group?.itemIndexes.some((k) =>
        (this.otherMarkedAt.get(k) ?? []).some((at) => at >= want.at),
      );
      const allowed = changedElsewhere || this.storeFailedSince(want.localAt);
      this.check(
        allowed,
        `restart lost the count mark of ${i}: shows ${shown}, the student marked ${want.counted}`,
      );
      if (allowed) this.markIntent.set(i, { ...want, counted: shown });
    }
    for (const [i, want] of this.intent) {
      if (here(i) === null) continue;
      const shown = session.answers[here(i)!] ?? null;
      if (answersEqual(shown, want.answer)) continue;
      // Typing after the last commit that reached the device copy comes back as it was typed;
      // it is what the reopened screen gives from here on.
      if ((this.drafts.get(i) ?? []).some((d) => answersEqual(d, shown))) {
        this.note(`answer ${i} reopened as typed after its last commit`);
        this.showsInstead(i, want, shown);
        continue;
      }
      if (want.also.some((a) => answersEqual(shown, a))) {
        // An earlier value sent before a restart. Shown instead of a later answer the store
        // failed to keep, it is all this device now has: the student means it from here on.
        if (this.storeFailedSince(want.localAt)) this.showsInstead(i, want, shown);
        continue;
      }
      // Another device changed it after the student's answer was saved here.
      const theirs = (this.otherWrites.get(i) ?? []).some(
        (w) => w.at >= want.at && answersEqual(w.answer, shown),
      );
      if (theirs && !localAnswers(session.queue).has(here(i)!)) continue;
      // The service's answer now, or as the read the reopened session opened with found it.
      const fallback = [record.answers[i] ?? null, this.lastReadAnswers[i] ?? null];
      const copied = this.copyNow?.get(i);
      if (copied !== undefined) fallback.push(copied);
      const allowed =
        this.storeFailedSince(want.localAt) && fallback.some((a) => answersEqual(a, shown));
      this.check(
        allowed,
        `restart lost answer ${i}: shows ${JSON.stringify(shown)}, the student gave ${JSON.stringify(want.answer)}`,
      );
      if (allowed) {
        this.note(
          `answer ${i} was not durable when the store failed; the device shows the last copy's`,
        );
        this.showsInstead(i, want, shown);
      }
    }
  }

  // After a restart the screen shows another value than the student's last: from here on it is
  // what the student has given there.
  private showsInstead(i: number, want: Intent, shown: Answer): void {
    this.intent.set(i, { ...want, answer: shown, also: [want.answer, ...want.also] });
    this.given.set(i, [...(this.given.get(i) ?? []), shown]);
  }

  /** Invariant 9: an involuntary end removed none of the records that hold unsent answers. */
  checkKeptAfterSessionEnd(before: Map<string, string | undefined>): void {
    for (const [key, value] of before) {
      this.check(
        this.world.store.data.get(key) === value,
        `the session end removed or changed ${key}`,
      );
    }
  }

  keysToKeep(): string[] {
    const parts = headParts(this.world.store.data.get(copyKeyOf(this.attemptId)) ?? null);
    return [
      copyKeyOf(this.attemptId),
      ...partKeys(parts?.attemptId ?? "", parts),
      writerGrantKey(this.attemptId),
      activeAttemptKey,
      openAttemptKey,
    ];
  }

  /**
   * Invariant 7 before anything else asks the service again: a player that was told its attempt
   * is closed (a save refused as closed), or that holds no lease and so sends nothing, has found
   * out on its own within 100 s of the service closing the attempt (its tick retries the closing
   * reload, or asks now and then) and shows the test closed.
   */
  checkNotStuck(): boolean {
    const record = this.record();
    const s = this.session;
    if (record.state === "in_progress" || !s?.active || !record.closedAt) return true;
    const snap = s.snapshot();
    if (snap.closed || this.watchfulSince === null) return true;
    // From when the service closed it or the player had reason to find out, whichever is later.
    const since = Math.max(Date.parse(record.closedAt), this.watchfulSince);
    // Long enough for a few failed reloads at the longest backoff.
    if (since > this.world.service.serverNow() - 100000) return false;
    this.check(false, "the service closed the attempt a while ago but the player stayed open");
    return true;
  }

  // --- at the end ----------------------------------------------------------------------------------

  /** What the service received and answered, for replaying one seed. */
  serviceLog(): string[] {
    const id = this.attemptId;
    return this.world.service.inspect(id)!.log.map((l) => {
      const op = l.path.slice(l.path.indexOf(id) + id.length) || "/";
      return `service ${l.at.slice(11, 23)} ${l.method} ${op} ${l.status} ${l.code ?? ""} rev ${l.revisionBefore}->${l.revisionAfter} ${JSON.stringify(l.body)}`;
    });
  }

  verify(received: readonly { clientEventId: string }[]): void {
    this.readLog();
    const { record, receipt } = this.world.service.inspect(this.attemptId)!;
    const s = this.session;
    const snap = s?.active ? s.snapshot() : null;
    const store = this.world.store.data;
    const copyHead = store.get(copyKeyOf(this.attemptId)) ?? null;
    const copyText = this.joined(copyHead);
    const copy = copyText === null ? null : parseDeviceCopy(copyText);
    const end = record.expiresAt === null ? Infinity : Date.parse(record.expiresAt);
    const inCopy = copy ? this.copyPositions(copy) : (i: number) => i;
    // The service's item `i` where the session shows it (-1: the session has no such item).
    const here = (i: number) => (s ? (this.toSession(s, i) ?? -1) : -1);
    this.note(
      `end: state=${record.state} status=${snap?.status} failure=${snap?.failure} granted=${snap?.writerGranted} givenUp=${this.leaseGivenUp} copy=${copy ? copy.answers.map((a) => a.itemIndex).join(",") : "none"} conflicts=${JSON.stringify(snap?.conflicts?.answers.map((c) => c.itemIndex))}`,
    );

    if (process.env.VX_ROAD_DEBUG && s)
      this.note(
        `debug: rev=${s.queue.revision} viewRev=${s.view.attempt.revision} items=${s.view.attempt.items.map((x) => x.versionId).join()} copyVersions=${copy?.versionIds?.join()} pending=${JSON.stringify([...s.queue.pending])} rejected=${JSON.stringify([...s.queue.rejected])} inflight=${JSON.stringify(s.queue.inFlight ?? null)} service=${record.items.map((x) => x.versionId).join()}`,
      );
    // Closed while another device held the lease: nothing here could be sent since it was taken.
    const leftWithTheLease =
      this.purpose === "assignment" &&
      record.state !== "in_progress" &&
      !this.ownEpochs.has(record.writerEpoch);
    // 1. Nothing lost.
    const closedAt = record.closedAt ? Date.parse(record.closedAt) : Infinity;
    for (const [i, want] of this.intent) {
      // Given after the test was handed in (its receipt lost on the way) or too near the end.
      if (want.at > end - 60000 || want.at >= closedAt || this.handedInWithout.has(i)) continue;
      const held = record.answers[i] ?? null;
      if (answersEqual(held, want.answer)) continue;
      // Another device changed it after the student's answer was saved: theirs stands. Had this
      // device still held the answer unsent, the conflict (or the lost lease) would keep it.
      // Checked first: what another device wrote later may equal a value sent before a restart.
      const changedElsewhere = (this.otherWrites.get(i) ?? []).some((w) => w.at >= want.at);
      const stillHere = !!s && localAnswers(s.queue).has(here(i));
      if (changedElsewhere && !stillHere) continue;
      if (want.also.some((a) => answersEqual(held, a))) {
        const follows =
          !snap ||
          snap.closed ||
          !s!.writerGranted ||
          !!snap.conflicts ||
          answersEqual(snap.answers[here(i)] ?? null, held);
        this.check(
          follows,
          `answer ${i} from before a restart landed but the screen shows ${JSON.stringify(snap?.answers[here(i)])}`,
        );
        continue;
      }
      const refused =
        !!snap?.rejected.includes(here(i)) &&
        answersEqual(snap.answers[here(i)] ?? null, want.answer);
      const keptForLease =
        (this.leaseGivenUp || leftWithTheLease) &&
        (record.state !== "in_progress" ||
          !!copy?.answers.some(
            (a) => inCopy(a.itemIndex) === i && answersEqual(a.answer, want.answer),
          ));
      const conflictOpen = !!snap?.conflicts?.answers.some((c) => c.itemIndex === here(i));
      // The panel asked and the test closed before the student chose: the other device's stands.
      const closedAsking = record.state !== "in_progress" && changedElsewhere && this.listed.has(i);
      this.check(
        refused || keptForLease || conflictOpen || closedAsking,
        `lost answer ${i}: service holds ${JSON.stringify(held)}, the student gave ${JSON.stringify(want.answer)}`,
      );
    }

    // 1. Nothing lost, for count marks too.
    for (const [i, want] of this.markIntent) {
      if (want.at > end - 60000 || want.at >= closedAt || this.marksHandedInWithout.has(i))
        continue;
      if (record.countMarked.includes(i) === want.counted) continue;
      const group = record.choiceGroups.find((g) => g.itemIndexes.includes(i));
      const changedElsewhere = !!group?.itemIndexes.some((k) =>
        (this.otherMarkedAt.get(k) ?? []).some((at) => at >= want.at),
      );
      const stillHere = !!s && localMarks(s.queue).has(here(i));
      // Set aside unseen: the service never had it, and no conflict asked the student.
      const unseen = this.marksUnsentWhenChanged.has(i) && !this.listedMarks.has(i);
      if (changedElsewhere && !stillHere && !unseen) continue;
      const conflictOpen = !!snap?.conflicts?.selections.some((c) =>
        c.itemIndexes.includes(here(i)),
      );
      const keptForLease =
        (this.leaseGivenUp || leftWithTheLease) &&
        (record.state !== "in_progress" ||
          !!copy?.marks.some((m) => inCopy(m.itemIndex) === i && m.counted === want.counted));
      this.check(
        conflictOpen || keptForLease,
        `lost the count mark of ${i}: the service has it ${!want.counted}, the student marked it ${want.counted}`,
      );
    }

    // 7. Deadline and closing; 8. a receipt only for a submitted attempt.
    // Handed in elsewhere while this player, still holding its lease as far as it knows, had
    // nothing to send: it learns on the student's next answer, as a device learns of a takeover.
    const idleWhileHandedIn =
      this.handedInElsewhere && !!snap && !snap.closed && snap.status === "saved";
    if (idleWhileHandedIn)
      this.note("handed in elsewhere; this idle player learns on its next save");
    // Parts of the copy that no head names: a write cut short, or a slow head's loser.
    const named = new Set(partKeys(this.attemptId, headParts(copyHead)));
    const stray = [...store.keys()].filter(
      (k) => k.startsWith(`${copyPartsPrefix}${this.attemptId}.`) && !named.has(k),
    );
    this.check(stray.length === 0, `${stray.length} parts of the copy that no head names remain`);
    if (record.state !== "in_progress" && !idleWhileHandedIn) {
      this.check(!snap || snap.closed, "the service closed the attempt but the player stayed open");
      this.check(copyText === null, "the device copy outlived the closed attempt");
      this.check(
        !store.has(writerGrantKey(this.attemptId)),
        "the writer grant outlived the closed attempt",
      );
      const pointer = store.get(openAttemptKey);
      this.check(
        !pointer?.includes(this.attemptId),
        "the open-attempt pointer outlived the closed attempt",
      );
      if (snap?.receipt) {
        this.check(
          snap.receipt.answered === answeredCount(record.answers),
          "the receipt's answered count differs from the last accepted state",
        );
      }
      if (receipt)
        this.check(
          receipt.answered === answeredCount(record.answers),
          "the service's receipt differs from its answers",
        );
    } else if (snap) {
      // 2. Honest status; 4. the device copy.
      if (snap.status === "saved") {
        this.check(copyText === null, "saved, yet a device copy remains");
        const unseen = [...this.lastWriter.values()].some(
          (w) => w.other && w.revision > s!.queue.revision,
        );
        // A paper changed since this device last heard from the service is news to it too.
        const paperUnseen = this.paperRevision > s!.queue.revision;
        if (
          !unseen &&
          !paperUnseen &&
          !(this.marksWriter.other && this.marksWriter.revision > s!.queue.revision)
        ) {
          this.check(s!.queue.revision === record.revision, "the revisions differ at the end");
        }
      } else if (!snap.localPersistenceError) {
        const local = localAnswers(s!.queue);
        this.check(
          !!copy || local.size === 0,
          `status ${snap.status} at the end and no device copy`,
        );
        for (const [i, a] of local) {
          this.check(
            !!copy?.answers.some((c) => c.itemIndex === i && answersEqual(c.answer, a)),
            `answer ${i} waiting on the device is missing from the device copy`,
          );
        }
      }
      if (copy) {
        this.check(
          copy.attemptId === this.attemptId &&
            copy.schoolId === this.schoolId &&
            copy.membershipId === this.membershipId,
          "the device copy names the wrong owner",
        );
        this.check(
          copy.versionIds?.join() === s!.view.attempt.items.map((x) => x.versionId).join(),
          "the device copy names other question versions than the paper the device shows",
        );
        if (!snap.localPersistenceError)
          this.check(
            copy.writerEpoch === s!.view.attempt.writerEpoch,
            "the device copy names another writer epoch",
          );
      }
    }

    // 10. Every integrity event recorded here reached the service once, by its id.
    const ids = received.map((e) => e.clientEventId);
    for (const id of this.recordedEvents)
      this.check(ids.includes(id), `integrity event ${id} never reached the service`);
    this.check(new Set(ids).size === ids.length, "an integrity event reached the service twice");
    for (const id of ids)
      this.check(
        this.recordedEvents.has(id),
        `the service holds integrity event ${id} that was never recorded`,
      );
  }
}
