import { createApi, type Api } from "../../core/service";
import { createDemoHandler, type DemoHandler } from "../handler";
import { createDemoWorld } from "../world/create";
import type { DemoWorld } from "../world/world";

export const BASE = "https://demo.veridex.invalid";
export const SCHOOL = "sch_demo";

// Who each test token speaks for: the two teachers, a student and the administrator.
const tokens: Record<string, string> = {
  meera: "usr_tch_1",
  rohan: "usr_tch_2",
  aarav: "usr_stu_1",
  sunita: "usr_adm_1",
};

export type Speaker = keyof typeof tokens;

export interface BankHarness {
  world: DemoWorld;
  handler: DemoHandler;
  as(who: Speaker): Api;
}

/** One demo world answered for several people at once, each through the real service layer. */
export function bankHarness(now = Date.parse("2026-07-20T05:30:00Z")): BankHarness {
  const world = createDemoWorld({ now: () => now });
  const handler = createDemoHandler(world, { accountOf: (t) => (t ? (tokens[t] ?? null) : null) });
  const apis = new Map<string, Api>();
  return {
    world,
    handler,
    as(who) {
      if (!apis.has(who))
        apis.set(
          who,
          createApi({
            baseUrl: BASE,
            tokens: { getToken: () => Promise.resolve(who) },
            app: { platform: "linux", version: "1.0.0" },
            fetch: async (input, init) => {
              // The test DOM's Blob is not the one Request knows; hand over its bytes instead.
              const body =
                init?.body instanceof Blob ? await init.body.arrayBuffer() : (init?.body ?? null);
              return handler(new Request(input, { ...init, body }));
            },
            onUpdateRequired: () => undefined,
            onUnauthenticated: () => undefined,
          }),
        );
      return apis.get(who)!;
    },
  };
}
