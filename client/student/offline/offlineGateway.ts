import { fail } from "../../core/result";
import type { AttemptGateway } from "../sync/gateway";

// The service as an offline sitting meets it: nothing answers, as when the connection is down, so
// the session keeps every answer on the device and waits. Nothing is queued to be sent later but
// the answers themselves: the player that takes over once the service is back sends them.
const unreachable = async () => fail(null, null);

export const offlineGateway: AttemptGateway = {
  get: unreachable,
  save: unreachable,
  submit: unreachable,
  takeOver: unreachable,
  receipt: unreachable,
};
