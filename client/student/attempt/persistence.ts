import { conflictScope } from "../sync/conflicts";
import { removeCopy, writeCopy } from "../sync/copyStore";
import { buildDeviceCopy, deviceCopyKey } from "../sync/deviceCopy";
import { giveBackRoom, roomFor, takeRoom, writeWithRoom, type Room } from "../sync/spaceReserve";
import type { GrantSource, SessionCore } from "./core";
import { persistRetryMs } from "./due";
import { overtaken, track } from "./lastWrites";
import { dropPaper, keepPaper } from "./paperKeeping";
import { grantFor, grantMatches, openAttemptKey, writerGrantKey } from "./records";
import type { AttemptView } from "../../core/service";

// The records a session keeps on the device: the copy of its queue, the test's paper, the writer
// grant and the open-attempt pointer, written, retried and removed at close; and the room on the
// disk kept for the copy while a class test is open.

const rooms = new WeakMap<SessionCore, Room>();

export function persist(s: SessionCore): Promise<boolean> {
  // A closing session waits for its writes: disposed under them, it would cut them short.
  return track(s, writeRecords(s));
}

async function writeRecords(s: SessionCore): Promise<boolean> {
  // Before the copy: a copy removed because all is saved must find the paper's answers current.
  await keepPaper(s);
  s.copyStale = false;
  const key = deviceCopyKey(s.attemptId);
  const copy = buildDeviceCopy(
    s.queue,
    s.view.attempt,
    { schoolId: s.deps.schoolId, attemptId: s.attemptId, membershipId: s.membershipId },
    s.conflicts,
    conflictScope(s.conflicts),
    s.sent.view(),
    s.typing,
    s.notKept,
  );
  if (copy && s.earlierSavesFenced) copy.fenced = true;
  const text = copy === null ? null : JSON.stringify(copy);
  const owner = { attemptId: s.attemptId, schoolId: s.deps.schoolId, membershipId: s.membershipId };
  const wanted = () => s.active && !overtaken(s);
  // Tried again, this text keeps its place: a newer copy gone out meanwhile is never overwritten.
  const version = ++s.copyLedger.asked;
  return writeWithRoom(
    rooms.get(s),
    s.deps.store,
    s.caller,
    () => writeCopy(s.deps.store, key, owner, text, s.copyLedger, s.caller, wanted, version),
    wanted,
  );
}

export async function persistSafely(s: SessionCore): Promise<boolean> {
  const written = await persist(s);
  if (!s.active) return false;
  s.persistenceError = !written;
  if (!written) s.timing = { ...s.timing, persistRetryAt: s.deps.now() + persistRetryMs };
  return written;
}

export async function storeGrant(
  s: SessionCore,
  view: AttemptView,
  source: GrantSource,
): Promise<boolean> {
  if (view.attempt.purpose !== "assignment" || view.attempt.state !== "in_progress") return true;
  if (source === "start" && !view.writerGranted) return true;
  const grant = grantFor(view, s.deps.schoolId, s.membershipId);
  return (
    await s.storeCall(() =>
      s.deps.store.set(writerGrantKey(view.attempt.id), JSON.stringify(grant)),
    )
  ).ok;
}

export async function rememberOpen(s: SessionCore): Promise<void> {
  if (!s.active || !s.inProgress || !s.isClassTest || !s.writerGranted) return;
  const pointer = JSON.stringify({ attemptId: s.attemptId, schoolId: s.deps.schoolId });
  const done = await s.storeCall(() => s.deps.store.set(openAttemptKey, pointer));
  if (s.active) s.pointerPersistenceError = !done.ok;
  if (s.active && !rooms.has(s)) {
    // Taken beside the test, piece by piece: a long paper's room never holds up its opening.
    const room: Room = { pieces: [] };
    rooms.set(s, room);
    const bytes = roomFor(s.view.questions);
    void takeRoom(s.deps.store, s.attemptId, bytes, s.caller, room, () => rooms.get(s) === room);
  }
}

export async function closeLocally(s: SessionCore): Promise<void> {
  const store = s.deps.store;
  const id = s.attemptId;
  let ok = await removeCopy(store, deviceCopyKey(id), s.caller, id, s.copyLedger);
  ok = (await s.storeCall(() => store.remove(writerGrantKey(id)))).ok && ok;
  ok = (await dropPaper(s)) && ok;
  rooms.delete(s);
  ok = (await giveBackRoom(store, id, s.caller)) && ok;
  const pointer = await s.storeCall(() => store.get(openAttemptKey));
  if (pointer.ok && pointer.value !== null && namesAttempt(pointer.value, id)) {
    ok = (await s.storeCall(() => store.remove(openAttemptKey))).ok && ok;
  } else if (!pointer.ok) ok = false;
  if (!s.active) return;
  s.persistenceError = !ok;
  if (ok) {
    s.pointerPersistenceError = false;
    s.grantToPersist = null;
  }
}

export async function retryPersistence(s: SessionCore): Promise<boolean> {
  if (!s.active) return false;
  if (s.grantToPersist) {
    const ok = await storeGrant(s, s.grantToPersist.view, s.grantToPersist.source);
    if (!s.active) return false;
    if (!ok) {
      s.notify();
      return false;
    }
    s.grantToPersist = null;
  }
  if (s.isClassTest && s.inProgress && !s.writerGranted && s.queue.failure !== "lease_lost") {
    const read = await s.storeCall(() => s.deps.store.get(writerGrantKey(s.attemptId)));
    if (!s.active) return false;
    if (!read.ok) {
      s.persistenceError = true;
      s.notify();
      return false;
    }
    if (grantMatches(read.value, s.view.attempt, s.deps.schoolId, s.membershipId))
      s.writerGranted = true;
  }
  if (!s.inProgress) {
    await closeLocally(s);
  } else {
    await rememberOpen(s);
    if (!(await persistSafely(s))) {
      if (s.active) s.notify();
      return false;
    }
    await s.flush();
  }
  if (!s.active) return false;
  s.notify();
  return !s.persistenceError && !s.pointerPersistenceError && !s.grantToPersist;
}

function namesAttempt(text: string, attemptId: string): boolean {
  try {
    const v = JSON.parse(text) as unknown;
    return (
      typeof v === "object" && v !== null && (v as { attemptId?: unknown }).attemptId === attemptId
    );
  } catch {
    return false;
  }
}
