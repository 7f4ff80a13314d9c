import type { HostBinding } from "../host/binding";
import type { KeyValueStore } from "./keyValueStore";
import { createSerialQueue } from "./serialQueue";

type StoreCommands = Pick<
  HostBinding,
  "storeGet" | "storeSet" | "storeRemove" | "storeKeys" | "storeWipe"
>;

// Every part of the client writes through this one queue, so a set followed by a get lands in
// the order issued even when the callers do not wait for each other.
export function createClientStore(host: StoreCommands): KeyValueStore {
  const enqueue = createSerialQueue();
  return {
    get: (key) => enqueue(() => host.storeGet(key)),
    set: (key, value) => enqueue(() => host.storeSet(key, value)),
    remove: (key) => enqueue(() => host.storeRemove(key)),
    keys: () => enqueue(() => host.storeKeys()),
    wipe: () => enqueue(() => host.storeWipe()),
  };
}
