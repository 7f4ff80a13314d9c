import { act, fireEvent, render, screen } from "@testing-library/react";
import { createElement } from "react";
import { writeActiveAttempt } from "../attempt/records";
import { AttemptSession } from "../attempt/session";
import { makeWorld, startClassTest } from "../attempt/testing/harness";
import { copyPartsPrefix } from "../sync/copyStore";
import { deviceCopyKey } from "../sync/deviceCopy";
import { offlineGateway } from "./offlineGateway";
import { findSitting, studentOfflineStart } from "./offlineStart";
import { sittingAppDeps } from "./testing/appDeps";

const paperOwner = async () => "sess_1";
const first = { kind: "options" as const, optionIds: ["b"] };
const second = { kind: "options" as const, optionIds: ["a", "b"] };
const third = { kind: "boolean" as const, value: true };
const fourth = { kind: "text" as const, text: "where" };

afterEach(() => {
  vi.useRealTimers();
});

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function whileTimersRun<T>(work: Promise<T>): Promise<T> {
  await settle(3000);
  return work;
}

describe("a test gone on with offline after a restart, then the service's return", () => {
  it("shows what was saved, keeps what is typed offline, and the next player sends it all", async () => {
    const world = makeWorld();
    const online = await startClassTest(world, { paperOwner });
    await online.answer(0, first);
    await online.flush();
    expect(online.snapshot().status).toBe("saved");
    await writeActiveAttempt(world.store, "sch_demo", online.attemptId, "mem_stu_1");
    const attemptId = online.attemptId;
    online.dispose();

    // The restart, while the service is out of reach.
    const found = await findSitting({ store: world.store, now: Date.now }, "sess_1");
    expect(found).not.toBeNull();
    const opened = await AttemptSession.open(
      {
        gateway: offlineGateway,
        store: world.store,
        schoolId: found!.schoolId,
        membershipId: found!.membershipId,
        now: Date.now,
        paperOwner,
      },
      found!.view,
    );
    const offline = opened.ok ? opened.value : null;
    expect(offline?.snapshot().answers[0]).toEqual(first);
    expect(offline?.canEdit(1)).toBe(true);
    await offline!.answer(1, second);
    await offline!.answer(2, third);
    await offline!.answer(3, fourth);
    await offline!.flush();
    expect(offline!.snapshot().status).toBe("offline");
    expect(world.store.data.get(deviceCopyKey(attemptId))).toContain('"text":"where"');
    // Nothing reached the service meanwhile.
    expect(world.service.inspect(attemptId)!.record.revision).toBe(1);
    offline!.dispose();

    // The checks get through: the normal player opens the same attempt from the service.
    const back = await world.open(attemptId, { paperOwner });
    await back.flush();
    const record = world.service.inspect(attemptId)!.record;
    expect(record.answers.slice(0, 4)).toEqual([first, second, third, fourth]);
    expect(back.snapshot().status).toBe("saved");
    expect(back.snapshot().conflicts).toBeNull();
    expect(world.store.data.has(deviceCopyKey(attemptId))).toBe(false);
  });

  it("hands nothing in while offline: submitting waits for the service", async () => {
    const world = makeWorld();
    const online = await startClassTest(world, { paperOwner });
    await online.persist();
    await writeActiveAttempt(world.store, "sch_demo", online.attemptId, "mem_stu_1");
    online.dispose();
    const found = await findSitting({ store: world.store, now: Date.now }, "sess_1");
    const opened = await AttemptSession.open(
      {
        gateway: offlineGateway,
        store: world.store,
        schoolId: "sch_demo",
        membershipId: found!.membershipId,
        now: Date.now,
      },
      found!.view,
    );
    const offline = opened.ok ? opened.value : null;
    await offline!.answer(0, first);
    expect(await offline!.submit()).toBeNull();
    expect(offline!.inProgress).toBe(true);
    expect(world.service.inspect(online.attemptId)!.record.state).toBe("in_progress");
  });

  it("keeps what the student typed on the sitting's screen just before the service came back", async () => {
    const world = makeWorld();
    // A long test's copy goes in parts, each a store call of its own, on a slow disk.
    world.store.valueUnits = 300;
    const online = await startClassTest(world, { paperOwner });
    await online.persist();
    await writeActiveAttempt(world.store, "sch_demo", online.attemptId, "mem_stu_1");
    const attemptId = online.attemptId;
    online.dispose();

    const sitting = await studentOfflineStart(sittingAppDeps(world), "sess_1");
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval"] });
    const { unmount } = render(createElement(sitting!.Screen));
    await settle();
    fireEvent.click(screen.getByTestId("nav-q-4"));
    world.store.faults.push({ prefix: copyPartsPrefix, kind: "slow", hangMs: 1500, times: 1 });
    fireEvent.change(screen.getByTestId("answer-blank"), { target: { value: "where" } });
    await settle(100);

    // The checks get through: the sitting gives way to the normal player of the same attempt.
    unmount();
    const back = await whileTimersRun(world.open(attemptId, { paperOwner }));
    expect(back.snapshot().answers[3]).toEqual(fourth);
    await whileTimersRun(back.flush());
    expect(world.service.inspect(attemptId)!.record.answers[3]).toEqual(fourth);
  });
});
