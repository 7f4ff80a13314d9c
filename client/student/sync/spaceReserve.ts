import type { Question } from "../../shared/model/types";
import { maxTextLength } from "../../shared/model/types";
import type { StoreCaller } from "./copyStore";
import type { AnswerStore } from "./store";
import { recordKey } from "./store";

// Room on the disk for the device copy, taken when a class test opens: records of filler that
// are removed one by one when a copy write fails, so a disk that fills during the test (another
// program's files) cannot stop the copy from being written.

export const reservePrefix = "vx.reserve.";

// Small pieces, so a failed write frees little more than it needs.
const pieceUnits = 256 * 1024;

// Places one answer can stand in a copy: the answer, the service's base, the batches out and the
// typing it replaces.
const placesPerAnswer = 5;
// A UTF-16 code unit is at most three bytes of UTF-8; then the answer's own fields around it.
const answerFieldsBytes = 256;
// An option or matching id chosen, quoted, in a list.
const chosenEntryBytes = 96;
const copyFieldsBytes = 8 * 1024;

const entries = (list: unknown) => (Array.isArray(list) ? list.length : 0);

// A paper read from the service may be malformed (a question without options): it is sized as
// text, the largest answer there is, and never stops the test from opening.
function largestAnswerBytes(q: Question): number {
  const body = q.body as Partial<Record<"type" | "options" | "left", unknown>> | undefined;
  switch (body?.type) {
    case "single_choice":
    case "multi_select":
      return answerFieldsBytes + chosenEntryBytes * entries(body.options);
    case "matching_set":
      return answerFieldsBytes + 2 * chosenEntryBytes * entries(body.left);
    case "true_false":
      return answerFieldsBytes;
    default:
      return answerFieldsBytes + maxTextLength * 3;
  }
}

/**
 * Twice the largest copy the paper's questions can make: a replaced record is freed only once its
 * successor is written, so for a moment both are on the disk.
 */
export function roomFor(questions: readonly Question[]): number {
  let copy = copyFieldsBytes;
  for (const q of questions) copy += placesPerAnswer * largestAnswerBytes(q);
  return 2 * copy;
}

export function reserveKey(attemptId: string, piece: number): string {
  return recordKey(reservePrefix, `${attemptId}.${piece}`);
}

/** The reserve pieces a session may still give up, newest last. */
export interface Room {
  pieces: string[];
}

/**
 * Writes the pieces of `bytes` of room that are not on the disk yet (a reopened test finds those
 * written before) into `room`, each as it lands, so what is taken can be given up at once. Stops
 * at the first piece the disk has no space for, and when the room is no longer wanted.
 */
export async function takeRoom(
  store: AnswerStore,
  attemptId: string,
  bytes: number,
  call: StoreCaller,
  room: Room,
  wanted: () => boolean,
): Promise<void> {
  const count = Math.ceil(bytes / pieceUnits);
  const listing = store.keys?.bind(store);
  const stored = listing ? await call(listing) : null;
  const present = new Set(stored?.ok ? stored.value : []);
  const filler = ".".repeat(pieceUnits);
  for (let piece = 0; piece < count && wanted(); piece++) {
    const key = reserveKey(attemptId, piece);
    if (present.has(key) || (await call(() => store.set(key, filler))).ok) room.pieces.push(key);
    else return;
  }
}

/**
 * Runs a write; while it fails, is still wanted and room is left, gives up one piece and runs it
 * again. A piece that cannot be removed ends the tries: the disk is not what fails.
 */
export async function writeWithRoom(
  room: Room | undefined,
  store: AnswerStore,
  call: StoreCaller,
  write: () => Promise<boolean>,
  wanted: () => boolean = () => true,
): Promise<boolean> {
  let written = await write();
  while (!written && wanted() && room && room.pieces.length > 0) {
    const key = room.pieces.pop()!;
    if (!(await call(() => store.remove(key))).ok) return false;
    written = await write();
  }
  return written;
}

/** Removes every piece of the attempt's room, whichever session wrote it. */
export async function giveBackRoom(
  store: AnswerStore,
  attemptId: string,
  call: StoreCaller,
): Promise<boolean> {
  const listing = store.keys?.bind(store);
  if (!listing) return true;
  const keys = await call(listing);
  if (!keys.ok) return false;
  const present = new Set(keys.value);
  let ok = true;
  for (let piece = 0; piece < keys.value.length; piece++) {
    const key = reserveKey(attemptId, piece);
    if (present.has(key)) ok = (await call(() => store.remove(key))).ok && ok;
  }
  return ok;
}
