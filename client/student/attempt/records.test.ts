import { ok } from "../../core/result";
import { createDemoStore, type KeyValueStore } from "../../core/store";
import { runSignOutProcedure, type SignOutReason } from "../../core/gates/signOut";
import { labLogKey } from "../integrity/events";
import { deviceCopyKey } from "../sync/deviceCopy";
import {
  activeAttemptKey,
  keptOnInvoluntaryEnd,
  openAttemptKey,
  othersRecords,
  readActiveAttempt,
  unsentInStore,
  writerGrantKey,
} from "./records";

// What a student's class test leaves on the computer while answers wait to be sent.
async function sitting(store: KeyValueStore, membershipId: string, attemptId: string) {
  const answer = { kind: "boolean", value: true };
  await store.set(
    deviceCopyKey(attemptId),
    JSON.stringify({
      answers: [{ itemIndex: 2, answer }],
      marks: [{ itemIndex: 5, counted: true }],
      schoolId: "sch_demo",
      attemptId,
      membershipId,
    }),
  );
  await store.set(
    writerGrantKey(attemptId),
    JSON.stringify({
      attemptId,
      schoolId: "sch_demo",
      membershipId,
      writerEpoch: 1,
      versionIds: [],
    }),
  );
  await store.set(labLogKey(attemptId), "[]");
  await store.set(
    activeAttemptKey,
    JSON.stringify({ schoolId: "sch_demo", attemptId, membershipId }),
  );
  await store.set(openAttemptKey, JSON.stringify({ schoolId: "sch_demo", attemptId }));
}

function signOut(store: KeyValueStore, reason: SignOutReason, membershipId: string) {
  return runSignOutProcedure(
    {
      api: { session: { signOut: async () => ok(undefined) } } as never,
      store,
      identity: { signOut: async () => undefined, tokens: { getToken: async () => "token" } },
      webStorage: { local: null, session: null },
      keptOnInvoluntaryEnd,
      keepOthers: () => othersRecords(store, membershipId),
    },
    { keepPublic: false, reason },
  );
}

describe("records on the computer when a session ends", () => {
  it("an involuntary end keeps the answers and the pointers that bring the student back", async () => {
    const store = createDemoStore();
    await sitting(store, "mem_stu_1", "att_a");
    await store.set("vx.membership", "mem_stu_1");
    await signOut(store, "session_ended", "mem_stu_1");
    expect(await store.get("vx.membership")).toBeNull();
    expect(await unsentInStore(store, "mem_stu_1")).toBe(2);
    expect(await store.get(writerGrantKey("att_a"))).not.toBeNull();
    expect(await store.get(openAttemptKey)).not.toBeNull();
    expect(await readActiveAttempt(store, "mem_stu_1")).toEqual({
      schoolId: "sch_demo",
      attemptId: "att_a",
      membershipId: "mem_stu_1",
    });
  });

  it("a second student counts and removes only their own unsent answers, keeping the first's", async () => {
    const store = createDemoStore();
    await sitting(store, "mem_stu_2", "att_b");
    await sitting(store, "mem_stu_1", "att_a");
    expect(await unsentInStore(store, "mem_stu_2")).toBe(2);
    await signOut(store, "user", "mem_stu_2");
    expect(await store.get(deviceCopyKey("att_b"))).toBeNull();
    expect(await store.get(writerGrantKey("att_b"))).toBeNull();
    expect(await store.get(labLogKey("att_b"))).toBeNull();
    expect(await unsentInStore(store, "mem_stu_1")).toBe(2);
    for (const key of [writerGrantKey("att_a"), labLogKey("att_a"), openAttemptKey]) {
      expect(await store.get(key)).not.toBeNull();
    }
    expect(await readActiveAttempt(store, "mem_stu_1")).not.toBeNull();
  });
});
