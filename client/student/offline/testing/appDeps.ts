import type { AppDeps } from "../../../core/boot/appDeps";
import type { World } from "../../attempt/testing/harness";

// What the app hands a sitting, cut to what one uses, over the test world's store; the service
// is out of reach.
export function sittingAppDeps(world: World): AppDeps {
  return {
    store: world.store,
    now: () => Date.now(),
    newId: () => "lab_" + "0".repeat(32),
    connectivity: { isOnline: () => false, subscribe: () => () => undefined },
    window: {
      setFullscreen: async () => undefined,
      isFullscreen: async () => true,
      onChange: () => () => undefined,
    },
    labOutbox: {
      add: async () => undefined,
      pending: async () => 0,
      flush: async () => undefined,
      setMember: () => undefined,
    },
  } as unknown as AppDeps;
}
