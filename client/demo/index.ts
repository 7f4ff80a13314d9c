import type { Account } from "../core/service/catalogue/session";
import type { Locale } from "../core/service/catalogue/records";
import type { AppInfo, ServiceConfig } from "../core/service/config";
import type { FetchFunction } from "../core/net/relayFetch";
import { fail, ok, type Result } from "../core/result";
import { createDemoStore, type KeyValueStore } from "../core/store";
import { createDemoFetch } from "./fetch";
import { createDemoHandler, type DemoHandler } from "./handler";
import { createDemoIdentity, DEMO_TOKEN, type DemoIdentity } from "./identity";
import { answerKeyOf, setPracticeScenario } from "./practice/inspector";
import { journalCsvOf } from "./journals/operations";
import { createDemoWorld } from "./world/create";
import { yearsOf } from "./years/state";
import type { Persona } from "./world/types";
import type { DemoWorld } from "./world/world";

export { createDemoFetch } from "./fetch";
export { createDemoHandler, type DemoHandler, type DemoHandlerOptions } from "./handler";
export { createDemoIdentity, DEMO_TOKEN, type DemoIdentity } from "./identity";
export { createDemoWorld } from "./world/create";
export { DEMO_SCHOOL_ID, DEMO_SCHOOL_NAME } from "./world/seed";
export { PERSONAS, isPersona, type Persona } from "./world/types";
export type { DemoWorld } from "./world/world";

// Requests never leave the page; the address only has to parse, and ".invalid" never resolves.
export const DEMO_BASE_URL = "https://demo.veridex.invalid";

export interface SchoolLocaleSource {
  get(schoolId: string): Promise<Result<Locale>>;
}

export interface DemoWorkspace {
  readonly demo: true;
  readonly baseUrl: string;
  readonly world: DemoWorld;
  readonly handler: DemoHandler;
  // The transport for the real service layer (`ServiceConfig.fetch`).
  readonly fetch: FetchFunction;
  readonly identity: DemoIdentity;
  readonly store: KeyValueStore;
  // Signs the demo identity in as that persona. The school is not reset: every persona works
  // in the same world for the life of the page.
  choosePersona(persona: Persona): Promise<void>;
  serviceConfig(options: {
    app: AppInfo;
    onUpdateRequired: () => void;
    onUnauthenticated: () => void;
  }): ServiceConfig;
  // The school's default language, read the way the demo container defines it.
  schoolLocale(api: { session: { me(): Promise<Result<Account>> } }): SchoolLocaleSource;
}

export interface DemoWorkspaceOptions {
  now?: () => number;
  latency?: () => number;
  isOnline?: () => boolean;
  // The store the client already holds when its welcome came before this workspace.
  store?: KeyValueStore;
  // Publish a read-only view (persona, store keys, lab events received) on `window.__veridexDemo`
  // for browser tests.
  inspector?: boolean;
}

export function createDemoWorkspace(options: DemoWorkspaceOptions = {}): DemoWorkspace {
  const world = createDemoWorld(options.now ? { now: options.now } : {});
  const identity = createDemoIdentity();
  const handler = createDemoHandler(world, {
    accountOf: (token) => {
      const persona = identity.persona();
      return token === DEMO_TOKEN && persona !== null ? world.data.personas[persona] : null;
    },
    ...(options.latency ? { latency: options.latency } : {}),
  });
  const fetch = createDemoFetch(handler, options.isOnline ? { isOnline: options.isOnline } : {});
  const store = options.store ?? createDemoStore();
  const workspace: DemoWorkspace = {
    demo: true,
    baseUrl: DEMO_BASE_URL,
    world,
    handler,
    fetch,
    identity,
    store,
    choosePersona: (persona) => identity.choosePersona(persona),
    serviceConfig: ({ app, onUpdateRequired, onUnauthenticated }) => ({
      baseUrl: DEMO_BASE_URL,
      tokens: identity.tokens,
      app,
      fetch,
      onUpdateRequired,
      onUnauthenticated,
    }),
    schoolLocale: (api) => ({
      get: async (schoolId) => {
        const me = await api.session.me();
        if (!me.ok) return me;
        if (me.value.gate !== null) return fail("FORBIDDEN", 403);
        if (!me.value.memberships.some((m) => m.schoolId === schoolId))
          return fail("NOT_FOUND", 404);
        return ok(world.data.settings.defaultLocale);
      },
    }),
  };
  if ((options.inspector ?? true) && typeof window !== "undefined") {
    const scenario = new URLSearchParams(window.location.search).get("demo-scenario");
    if (scenario !== null) setPracticeScenario(world, scenario);
    Object.defineProperty(window, "__veridexDemo", {
      configurable: true,
      value: Object.freeze({
        persona: () => identity.persona(),
        storeKeys: () => store.keys(),
        // Whether any key or value holds the text; the values themselves are not handed out.
        storeHolds: async (text: string) => {
          for (const key of await store.keys()) {
            if (key.includes(text) || ((await store.get(key)) ?? "").includes(text)) return true;
          }
          return false;
        },
        labEvents: () =>
          world.labEvents.received().map(({ attemptId, kind }) => ({ attemptId, kind })),
        practiceScenario: (name: string) => setPracticeScenario(world, name),
        answerKey: (attemptId?: string) => answerKeyOf(world, attemptId),
        journalCsv: (classroomId: string) => journalCsvOf(world, identity.persona(), classroomId),
        // Moves the demo service's clock on, so a class test set to open "now" is open.
        advanceClock: (ms: number) => world.attempts.advanceClock(ms),
        // For flows of the rollover itself: the year being left counts as finished and released.
        finishTheYear: () => {
          yearsOf(world).openWork = () => [];
        },
      }),
    });
  }
  return workspace;
}
