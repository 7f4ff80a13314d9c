import { errorTextOf, hostBridge, type HostBridge } from "./bridge";
import type { HostConfig, NetRequest, NetResponse } from "./types";

// The eight host commands, one method each. A host error rejects with its error text (a string).
export interface HostBinding {
  config(): Promise<HostConfig>;
  storeGet(key: string): Promise<string | null>;
  storeSet(key: string, value: string): Promise<void>;
  storeRemove(key: string): Promise<void>;
  storeKeys(): Promise<string[]>;
  storeWipe(): Promise<void>;
  netFetch(request: NetRequest): Promise<NetResponse>;
  openWeb(path: string): Promise<void>;
}

export function createHostBinding(bridge: HostBridge = hostBridge()): HostBinding {
  const send = async <T>(command: string, args: Record<string, unknown> = {}): Promise<T> => {
    try {
      return (await bridge.invoke(command, args)) as T;
    } catch (reason) {
      throw errorTextOf(reason);
    }
  };
  const nothing = async (command: string, args?: Record<string, unknown>): Promise<void> => {
    await send<unknown>(command, args);
  };
  return {
    config: () => send<HostConfig>("app_config"),
    storeGet: (key) => send<string | null>("store_get", { key }),
    storeSet: (key, value) => nothing("store_set", { key, value }),
    storeRemove: (key) => nothing("store_remove", { key }),
    storeKeys: () => send<string[]>("store_keys"),
    storeWipe: () => nothing("store_wipe"),
    netFetch: (request) => send<NetResponse>("net_fetch", { request }),
    openWeb: (path) => nothing("open_web", { path }),
  };
}
