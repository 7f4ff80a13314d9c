import { answersEqual } from "../../shared/model/answers";
import type { Answer } from "../../shared/model/types";
import type { OwnSends } from "../sync/conflicts";
import type { Batch, QueuedAnswer, QueuedMark } from "../sync/queue";
import type { IndexMap } from "../sync/paperMap";
import { remapKeys } from "../sync/paperMap";

export interface FirstSent {
  answers: QueuedAnswer[];
  marks: QueuedMark[];
}

// What this device sent without learning the outcome: a service value equal to one of them is
// its own change landing late, not another writer's.
export class SentLog {
  private readonly answers = new Map<number, Answer[]>();
  private readonly marks = new Map<number, boolean[]>();

  view(): OwnSends {
    return { answers: this.answers, marks: this.marks };
  }

  // Returns what no earlier send still unconfirmed had sent already.
  remember(batch: Batch): FirstSent {
    const first: FirstSent = { answers: [], marks: [] };
    for (const a of batch.answers) {
      const list = this.answers.get(a.itemIndex) ?? [];
      if (list.some((x) => answersEqual(x, a.answer))) continue;
      this.answers.set(a.itemIndex, [...list, a.answer].slice(-8));
      first.answers.push(a);
    }
    for (const m of batch.marks) if (this.rememberMark(m)) first.marks.push(m);
    return first;
  }

  forget(sent: FirstSent): void {
    for (const a of sent.answers) {
      const list = (this.answers.get(a.itemIndex) ?? []).filter((x) => !answersEqual(x, a.answer));
      if (list.length > 0) this.answers.set(a.itemIndex, list);
      else this.answers.delete(a.itemIndex);
    }
    for (const m of sent.marks) {
      const list = (this.marks.get(m.itemIndex) ?? []).filter((c) => c !== m.counted);
      if (list.length > 0) this.marks.set(m.itemIndex, list);
      else this.marks.delete(m.itemIndex);
    }
  }

  // An accepted batch settles every earlier send of its items.
  accepted(batch: { answers: readonly QueuedAnswer[]; marks: readonly QueuedMark[] }): void {
    for (const a of batch.answers) this.answers.delete(a.itemIndex);
    for (const m of batch.marks) this.marks.delete(m.itemIndex);
  }

  // Sends a restored device copy lists as unconfirmed.
  restore(answers: readonly QueuedAnswer[], marks: readonly QueuedMark[]): void {
    for (const a of answers)
      this.answers.set(a.itemIndex, [...(this.answers.get(a.itemIndex) ?? []), a.answer]);
    for (const m of marks) this.rememberMark(m);
  }

  // The paper changed: sends of questions no longer in it can no longer be met.
  remap(map: IndexMap): void {
    const answers = remapKeys(this.answers, map).kept;
    const marks = remapKeys(this.marks, map).kept;
    this.answers.clear();
    this.marks.clear();
    for (const [k, v] of answers) this.answers.set(k, v);
    for (const [k, v] of marks) this.marks.set(k, v);
  }

  private rememberMark(m: QueuedMark): boolean {
    const list = this.marks.get(m.itemIndex) ?? [];
    if (list.includes(m.counted)) return false;
    this.marks.set(m.itemIndex, [...list, m.counted]);
    return true;
  }
}
