import { DemoAttemptHandler } from "../../../demo/attempts/handler";
import type { HandlerOptions } from "../../../demo/attempts/handler";
import { FaultyStore } from "../../../demo/attempts/faultyStore";
import { defaultAttemptSeed } from "../../../demo/attempts/seed";
import { DemoAttemptService } from "../../../demo/attempts/service";
import type { NewAttempt } from "../../../demo/attempts/state";
import { createApi, type Api } from "../../../core/service/catalogue";
import type { SessionDeps } from "../session";
import { AttemptSession } from "../session";
import type { AttemptGateway } from "../../sync/gateway";
import { gatewayFromApi } from "../../sync/gateway";

// Small deterministic generator so a failing seed can be replayed exactly.
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface World {
  service: DemoAttemptService;
  handler: DemoAttemptHandler;
  store: FaultyStore;
  api: Api;
  gateway: AttemptGateway;
  unauthenticated: number;
  open(attemptId: string, extra?: Partial<SessionDeps>): Promise<AttemptSession>;
}

export function makeWorld(
  options: { random?: () => number; handler?: HandlerOptions; clientNow?: () => number } = {},
): World {
  const random = options.random ?? seededRandom(1);
  const service = new DemoAttemptService(defaultAttemptSeed(Date.now()), Date.now, random);
  const handler = new DemoAttemptHandler(service, options.handler);
  const store = new FaultyStore();
  // The operations catalogue bound to the demo's fetch, and over it the gateway the player uses.
  const api = createApi({
    baseUrl: "https://demo.invalid/",
    tokens: { getToken: async () => "demo" },
    app: { platform: "linux", version: "1.0.0" },
    fetch: handler.fetch,
    onUpdateRequired: () => {},
    onUnauthenticated: () => {
      world.unauthenticated += 1;
    },
  });
  const world: World = {
    service,
    handler,
    store,
    unauthenticated: 0,
    api,
    gateway: gatewayFromApi(api.attempts),
    async open(attemptId, extra = {}) {
      const view = await world.gateway.get("sch_demo", attemptId);
      if (!view.ok) throw new Error(`could not read attempt: ${view.error.code}`);
      const opened = await AttemptSession.open(
        {
          gateway: world.gateway,
          store,
          schoolId: "sch_demo",
          membershipId: "mem_stu_1",
          now: options.clientNow ?? Date.now,
          random,
          ...extra,
        },
        view.value,
      );
      if (!opened.ok) throw new Error(`could not open attempt: ${opened.error.code}`);
      return opened.value;
    },
  };
  return world;
}

export function classTest(world: World, shape: Partial<NewAttempt> = {}): string {
  const seed = world.service.seed;
  const asg = seed.assignments[0]!;
  const questions = asg.sections
    .flatMap((s) => s.questionIds)
    .map((id) => seed.questions.find((q) => q.questionId === id)!);
  return world.service.createAttempt({
    purpose: "assignment",
    assignmentId: asg.id,
    questions,
    sections: asg.sections,
    choiceGroups: asg.choiceGroups,
    durationMs: 60 * 60000,
    ...shape,
  }).id;
}

// Starts the seeded class test the way the class-tests list does and opens it with the lease.
export async function startClassTest(
  world: World,
  extra: Partial<SessionDeps> = {},
): Promise<AttemptSession> {
  const reply = world.service.start("sch_demo", "asg_ct1", "mem_stu_1");
  if (reply.status !== 201) throw new Error(`could not start: ${reply.status}`);
  const opened = await AttemptSession.open(
    {
      gateway: world.gateway,
      store: world.store,
      schoolId: "sch_demo",
      membershipId: "mem_stu_1",
      now: Date.now,
      ...extra,
    },
    structuredClone(reply.body),
  );
  if (!opened.ok) throw new Error("could not open");
  return opened.value;
}
