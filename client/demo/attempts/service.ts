import type { Answer } from "../../shared/model/types";
import type { DemoReply } from "../http";
import * as controls from "./controls";
import type { ItemChange } from "./controls";
import {
  readAttempt,
  readReceipt,
  saveResponses,
  startClassTest,
  submitAttempt,
  takeOverAttempt,
} from "./operations";
import { AttemptRecords } from "./state";

// The attempt service as the world, its seeds and the tests hold it: the records with the
// operations on them.
export class DemoAttemptService extends AttemptRecords {
  get(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    return readAttempt(this, schoolId, attemptId, membershipId);
  }

  save(schoolId: string, attemptId: string, membershipId: string, body: unknown): DemoReply {
    return saveResponses(this, schoolId, attemptId, membershipId, body);
  }

  submit(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    return submitAttempt(this, schoolId, attemptId, membershipId);
  }

  takeOver(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    return takeOverAttempt(this, schoolId, attemptId, membershipId);
  }

  receipt(schoolId: string, attemptId: string, membershipId: string): DemoReply {
    return readReceipt(this, schoolId, attemptId, membershipId);
  }

  start(schoolId: string, assignmentId: string, membershipId: string): DemoReply {
    return startClassTest(this, schoolId, assignmentId, membershipId);
  }

  otherDeviceTakeOver(attemptId: string): boolean {
    return controls.otherDeviceTakeOver(this, attemptId);
  }

  otherDeviceSave(
    attemptId: string,
    responses: { itemIndex: number; answer: Answer }[],
    selections?: { itemIndex: number; counted: boolean }[],
  ): DemoReply {
    return controls.otherDeviceSave(this, attemptId, responses, selections);
  }

  changeItems(attemptId: string, change: ItemChange): boolean {
    return controls.changeItems(this, attemptId, change);
  }

  extend(attemptId: string, minutes: number): boolean {
    return controls.extend(this, attemptId, minutes);
  }
}
