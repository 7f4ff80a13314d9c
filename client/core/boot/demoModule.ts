import type { Identity } from "../identity/types";
import type { Result } from "../result";
import type { Locale } from "../service/catalogue/records";
import type { Account } from "../service/catalogue/session";
import type { AppInfo, ServiceConfig } from "../service/config";
import type { KeyValueStore } from "../store";
import type { DemoPersona } from "./appDeps";

/** What core asks of the in-memory demo workspace; the demo, a layer above, answers it. */
export interface DemoWorkspacePort {
  readonly store: KeyValueStore;
  readonly identity: Identity;
  choosePersona(persona: DemoPersona): Promise<void>;
  serviceConfig(options: {
    app: AppInfo;
    onUpdateRequired: () => void;
    onUnauthenticated: () => void;
  }): ServiceConfig;
  schoolLocale(api: { session: { me(): Promise<Result<Account>> } }): {
    get(schoolId: string): Promise<Result<Locale>>;
  };
}

export interface DemoModule {
  createDemoWorkspace(options: {
    now?: () => number;
    isOnline?: () => boolean;
    store?: KeyValueStore;
  }): DemoWorkspacePort;
}

let source: (() => Promise<DemoModule>) | null = null;
let loading: Promise<DemoModule> | null = null;

/**
 * The entry hands core the way to fetch the demo, so core never names it; a build for the service
 * still carries it only as a chunk fetched in demo mode.
 */
export function provideDemo(load: () => Promise<DemoModule>): void {
  source = load;
  loading = null;
}

/** The demo workspace's module, fetched once; a fetch that failed is tried again next time. */
export function loadDemoModule(): Promise<DemoModule> {
  const load = source;
  if (!load) return Promise.reject(new Error("no demo workspace was provided"));
  loading ??= load().catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
