import { createApi, createWorkspace, type Api, type ServiceConfig } from "../../core/service";
import { createDemoHandler } from "../handler";
import { DEMO_BASE_URL } from "../index";
import { createDemoWorld } from "../world/create";
import type { DemoWorld } from "../world/world";

/** The service facade over a fresh demo world, speaking for whichever account `as` names. */
export function demoSchool(options: { now?: () => number } = {}) {
  const world: DemoWorld = createDemoWorld(options.now ? { now: options.now } : {});
  const handler = createDemoHandler(world, { accountOf: (token) => token });
  const as = (appUserId: string) => {
    const config: ServiceConfig = {
      baseUrl: DEMO_BASE_URL,
      tokens: { getToken: async () => appUserId },
      app: { platform: "linux", version: "1.0.0" },
      fetch: async (input, init) => handler(new Request(input, init)),
      onUpdateRequired: () => undefined,
      onUnauthenticated: () => undefined,
    };
    const api: Api & { workspace: ReturnType<typeof createWorkspace> } = {
      ...createApi(config),
      workspace: createWorkspace(config),
    };
    return api;
  };
  return { world, as, admin: as("usr_adm_1"), teacher: as("usr_tch_1"), student: as("usr_stu_1") };
}

export const SCHOOL = "sch_demo";
