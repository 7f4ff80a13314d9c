import type { DeviceRecords } from "../core/boot/appParts";
import type { KeyValueStore } from "../core/store";
import {
  activeAttemptFor,
  activeAttemptKey,
  keptOnInvoluntaryEnd,
  othersRecords,
  parseActiveAttempt,
  unsentInStore,
} from "./attempt/records";
import { createLabEventOutbox } from "./integrity/outbox";
import { bounded } from "./sync/store";

/** The student's answer to what the session asks of this device. */
export const studentDeviceRecords: DeviceRecords = {
  openAttempt: async (store) => parseActiveAttempt(await store.get(activeAttemptKey)),
  // An unreadable pointer starts at home rather than failing the start.
  resumeAttempt: async (store, membershipId) => {
    const read = await bounded(() => store.get(activeAttemptKey));
    return read.ok ? activeAttemptFor(read.value, membershipId) : null;
  },
  keptOnInvoluntaryEnd,
  othersRecords: (store, membershipId) => othersRecords(store, membershipId),
  countUnsent: (store: KeyValueStore, membershipId) => unsentInStore(store, membershipId),
  // The attempt session comes with the student's screens; sending at sign-out fetches it then.
  sendUnsent: async (deps, membershipId) =>
    (await import("./sendUnsent")).sendUnsentAnswers(deps, membershipId),
  createLabOutbox: (deps) => createLabEventOutbox(deps),
};
