import { act } from "@testing-library/react";
import { fail, ok } from "../../../core/result";
import type { Result } from "../../../core/result";
import { readAttemptView } from "../../../core/service";
import { FaultyStore } from "../../../demo/attempts/faultyStore";
import { defaultAttemptSeed } from "../../../demo/attempts/seed";
import { DemoAttemptService } from "../../../demo/attempts/service";
import type { DemoReply } from "../../../demo/http";
import type { NewAttempt } from "../../../demo/attempts/state";
import type { PlayerDeps } from "../deps";
import type { AttemptGateway } from "../../sync/gateway";

export const schoolId = "sch_demo";
export const membershipId = "mem_stu_1";

type Refusal = { status: number; code: string | null };

// The demo attempt service answered in-process, so fake timers drive everything a test waits for.
export function playerWorld() {
  const service = new DemoAttemptService(defaultAttemptSeed(Date.now()), Date.now, () => 0.5);
  const store = new FaultyStore();
  const listeners = new Set<(online: boolean) => void>();
  let online = true;
  const refusals: Partial<Record<keyof AttemptGateway, Refusal[]>> = {};
  const answer = (name: keyof AttemptGateway, run: () => DemoReply): Promise<Result<unknown>> => {
    const planned = refusals[name]?.shift();
    if (planned)
      return Promise.resolve(fail(planned.code, planned.status === 0 ? null : planned.status));
    if (!online) return Promise.resolve(fail(null, null));
    const reply = run();
    if (reply.status < 300) return Promise.resolve(ok(structuredClone(reply.body)));
    const code = (reply.body as { error?: { code?: string } } | undefined)?.error?.code ?? null;
    return Promise.resolve(fail(code, reply.status));
  };
  const attempts: AttemptGateway = {
    get: (s, a) => answer("get", () => service.get(s, a, membershipId)),
    save: (s, a, r) => answer("save", () => service.save(s, a, membershipId, structuredClone(r))),
    submit: (s, a) => answer("submit", () => service.submit(s, a, membershipId)),
    takeOver: (s, a) => answer("takeOver", () => service.takeOver(s, a, membershipId)),
    receipt: (s, a) => answer("receipt", () => service.receipt(s, a, membershipId)),
  };
  const deps: PlayerDeps = {
    attempts,
    store,
    now: () => Date.now(),
    connectivity: {
      isOnline: () => online,
      subscribe(listener) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    },
    schoolId,
    membershipId,
  };
  return {
    service,
    store,
    deps,
    /** The next calls of an operation are refused like this (status 0: no response). */
    refuse(name: keyof AttemptGateway, ...planned: Refusal[]) {
      refusals[name] = [...(refusals[name] ?? []), ...planned];
    },
    setOnline(next: boolean) {
      online = next;
      for (const l of listeners) l(next);
    },
    startAssignment: (s: string, assignmentId: string) =>
      answer("get", () => service.start(s, assignmentId, membershipId)).then((r) =>
        r.ok ? readAttemptView(r.value) : r,
      ),
    createClassTest(shape: Partial<NewAttempt> = {}): string {
      const seed = service.seed;
      const asg = seed.assignments[0]!;
      const questions = asg.sections
        .flatMap((s) => s.questionIds)
        .map((id) => seed.questions.find((q) => q.questionId === id)!);
      return service.createAttempt({
        purpose: "assignment",
        assignmentId: asg.id,
        questions,
        sections: asg.sections,
        choiceGroups: asg.choiceGroups,
        durationMs: 60 * 60000,
        ...shape,
      }).id;
    },
  };
}

export type PlayerWorld = ReturnType<typeof playerWorld>;

/** Lets every promise and due timer run. */
export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}
