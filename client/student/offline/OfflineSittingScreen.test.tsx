import { act, fireEvent, render, screen } from "@testing-library/react";
import { writeActiveAttempt } from "../attempt/records";
import { makeWorld, startClassTest } from "../attempt/testing/harness";
import { deviceCopyKey } from "../sync/deviceCopy";
import { studentOfflineStart } from "./offlineStart";
import { sittingAppDeps } from "./testing/appDeps";

afterEach(() => {
  vi.useRealTimers();
});

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("the offline sitting on screen", () => {
  it("says the test goes on offline, shows the saved answers and keeps a changed one here", async () => {
    const world = makeWorld();
    const online = await startClassTest(world, { paperOwner: async () => "sess_1" });
    await online.answer(0, { kind: "options", optionIds: ["b"] });
    await online.flush();
    await writeActiveAttempt(world.store, "sch_demo", online.attemptId, "mem_stu_1");
    online.dispose();

    const sitting = await studentOfflineStart(sittingAppDeps(world), "sess_1");
    expect(sitting?.key).toBe(online.attemptId);
    vi.useFakeTimers({ shouldAdvanceTime: false, toFake: ["setTimeout", "setInterval"] });
    const { unmount } = render(sitting ? <sitting.Screen /> : null);
    await settle();
    expect(screen.getByTestId("offline-sitting-note")).toHaveTextContent(
      "No connection: this class test goes on offline.",
    );
    fireEvent.click(screen.getByTestId("nav-q-1"));
    expect(screen.getByRole("radio", { name: /^B/ })).toBeChecked();

    fireEvent.click(screen.getByRole("radio", { name: /^C/ }));
    await settle(1000);
    expect(world.store.data.get(deviceCopyKey(online.attemptId))).toContain('"optionIds":["c"]');
    expect(world.service.inspect(online.attemptId)!.record.answers[0]).toEqual({
      kind: "options",
      optionIds: ["b"],
    });
    unmount();
  });
});
