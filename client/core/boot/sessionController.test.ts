import { afterEach, describe, expect, it, vi } from "vitest";
import { fail, ok } from "../result";
import { deferred } from "../ui/testing/deferred";
import { pickMembership, SessionController, type SessionView } from "./sessionController";
import { account, fakeSession, membership } from "./testing/fakeSession";

type Fake = ReturnType<typeof fakeSession>;

function controllerFor(
  fake: Fake,
  extra: Partial<ConstructorParameters<typeof SessionController>[0]> = {},
) {
  return new SessionController({
    deps: fake.deps,
    locale: fake.locale,
    signOutProcedure: fake.signOutProcedure,
    readPointer: fake.readPointer,
    unsent: { count: async () => 0, send: async () => undefined },
    ...extra,
  });
}

async function settled(controller: SessionController, kind: SessionView["state"]["kind"]) {
  await vi.waitFor(() => expect(controller.getView().state.kind).toBe(kind));
  return controller.getView();
}

afterEach(() => {
  vi.useRealTimers();
});

describe("picking a membership without asking", () => {
  const [one, other] = [membership("m1"), membership("m2")];
  it.each<[string, ReturnType<typeof membership>[], string | null, string | null]>([
    ["the stored one", [one, other], "m2", "m2"],
    ["none stored, two: ask", [one, other], null, null],
    ["stale stored id, two: ask", [one, other], "gone", null],
    ["stale stored id, one: that one", [one], "gone", "m1"],
    ["no memberships", [], "m1", null],
  ])("%s", (_name, usable, stored, picked) => {
    expect(pickMembership(usable, stored)?.membershipId ?? null).toBe(picked);
  });
});

describe("session checks", () => {
  it("run in the defined order and end ready with the member", async () => {
    const fake = fakeSession();
    fake.me.mockImplementation(async () => {
      fake.log.push("me");
      return ok(account({ preferredLocale: null }));
    });
    const controller = controllerFor(fake);
    controller.start();
    const view = await settled(controller, "ready");
    expect(fake.log).toEqual([
      "compatibility",
      "isSignedIn",
      "captureAccountRead",
      "me",
      "acceptAccount",
      "captureAccountRead",
      "schoolLocale",
      "pointer",
      "outbox.flush",
    ]);
    expect(view.state).toMatchObject({ kind: "ready", member: { membershipId: "m1" }, usable: 1 });
    expect(view.route).toEqual({ name: "home" });
    controller.dispose();
  });

  it("waits out a keyring prompt on the first store read as long as the host does", async () => {
    vi.useFakeTimers();
    const fake = fakeSession();
    const unlocked = deferred<boolean>();
    fake.isSignedIn.mockImplementation(() => unlocked.promise);
    const controller = controllerFor(fake);
    controller.start();
    await vi.advanceTimersByTimeAsync(29000);
    expect(controller.getView().state.kind).toBe("boot");
    unlocked.resolve(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.getView().state.kind).toBe("ready");
    controller.dispose();
  });

  it("a compatibility check that hangs past 2000 ms does not hold start-up", async () => {
    vi.useFakeTimers();
    const fake = fakeSession();
    fake.compatibility.mockImplementation(() => new Promise(() => undefined));
    const controller = controllerFor(fake);
    controller.start();
    await vi.advanceTimersByTimeAsync(1999);
    expect(fake.isSignedIn).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(controller.getView().state.kind).toBe("ready");
    controller.dispose();
  });

  it.each([
    { minimum: "1.10.0", supported: true, expected: "1.10.0" },
    { minimum: null, supported: false, expected: "" },
  ])("an unsupported client ($minimum, $supported) stops at the update screen", async (answer) => {
    const fake = fakeSession();
    fake.compatibility.mockResolvedValue(
      ok({ minimum: answer.minimum, supported: answer.supported }),
    );
    const controller = controllerFor(fake);
    controller.start();
    const view = await settled(controller, "update");
    expect(view.state).toEqual({ kind: "update", minimum: answer.expected });
    expect(fake.isSignedIn).not.toHaveBeenCalled();
  });

  it("without an identity signs out keeping public preferences and keeping unsent work", async () => {
    const fake = fakeSession();
    fake.isSignedIn.mockResolvedValue(false);
    fake.signOutProcedure.mockResolvedValue("mr" as never);
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "signed_out");
    expect(fake.signOutProcedure).toHaveBeenCalledWith({
      keepPublic: true,
      reason: "session_ended",
    });
    expect(fake.locale.resetDevice).toHaveBeenCalledWith(true, "mr");
    expect(fake.me).not.toHaveBeenCalled();
  });

  // The host names a keyring it cannot get the store's key from; the start-up screen says so.
  it.each([
    ["keychain: locked: the keyring holding the item is locked", "KEYCHAIN_LOCKED"],
    ["keychain: unavailable: The name is not activatable", "KEYCHAIN_UNAVAILABLE"],
    ["keychain: corrupt key", "INTERNAL_ERROR"],
    ["vault: Permission denied", "INTERNAL_ERROR"],
  ])("a store that fails at start with %j shows %s", async (hostError, code) => {
    const fake = fakeSession();
    fake.isSignedIn.mockRejectedValueOnce(hostError).mockResolvedValue(true);
    const controller = controllerFor(fake);
    controller.start();
    const view = await settled(controller, "error");
    expect(view.state).toEqual({ kind: "error", code });
    expect(fake.signOutProcedure).not.toHaveBeenCalled();
    void controller.runChecks();
    await settled(controller, "ready");
    controller.dispose();
  });

  it.each([
    { code: "UNAUTHENTICATED", state: "signed_out" },
    { code: "ACCOUNT_INACTIVE", state: "signed_out" },
    { code: "SERVICE_UNAVAILABLE", state: "error" },
    { code: null, state: "error" },
  ] as const)("an account read failing with $code ends in $state", async ({ code, state }) => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(code, code === null ? null : 401));
    const controller = controllerFor(fake);
    controller.start();
    const view = await settled(controller, state);
    if (state === "error") {
      expect(view.state).toEqual({ kind: "error", code });
      expect(fake.signOutProcedure).not.toHaveBeenCalled();
    } else {
      expect(fake.signOutProcedure).toHaveBeenCalledWith({
        keepPublic: false,
        reason: "session_ended",
      });
    }
  });

  it.each([
    { gate: "PASSWORD_CHANGE_REQUIRED", memberships: [membership("m1")], kind: "activate" },
    { gate: null, memberships: [], kind: "gate" },
    { gate: null, memberships: [membership("a"), membership("b")], kind: "choose" },
  ])("leads to $kind", async ({ gate, memberships, kind }) => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(ok(account({ gate, memberships })));
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, kind as SessionView["state"]["kind"]);
  });

  it("a stored membership is used; a chosen one is stored", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(ok(account({ memberships: [membership("a"), membership("b")] })));
    await fake.store.set("vx.membership", "b");
    const controller = controllerFor(fake);
    controller.start();
    expect((await settled(controller, "ready")).state).toMatchObject({
      member: { membershipId: "b" },
      usable: 2,
    });

    await controller.runChecks({ select: "a" });
    expect(controller.getView().state).toMatchObject({ member: { membershipId: "a" } });
    expect(await fake.store.get("vx.membership")).toBe("a");
  });

  it("switching school with one membership forgets the stored one and returns to it", async () => {
    const fake = fakeSession();
    await fake.store.set("vx.membership", "m1");
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "ready");
    await controller.runChecks({ forceChoice: true });
    expect(controller.getView().state).toMatchObject({
      kind: "ready",
      member: { membershipId: "m1" },
    });
    expect(await fake.store.get("vx.membership")).toBeNull();
  });

  it.each([
    { role: "student", route: { name: "exam", params: { attemptId: "att-1" } } },
    { role: "teacher", route: { name: "home" } },
  ] as const)("an active-attempt pointer leads a $role to $route.name", async ({ role, route }) => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(ok(account({ memberships: [membership("m1", role, "s1")] })));
    fake.readPointer.mockResolvedValue({ schoolId: "s1", attemptId: "att-1" });
    const controller = controllerFor(fake);
    controller.start();
    expect((await settled(controller, "ready")).route).toEqual(route);
  });
});

describe("late answers", () => {
  it("an account read that returns after sign-out began changes nothing", async () => {
    const fake = fakeSession();
    const read = deferred<Awaited<ReturnType<typeof fake.me>>>();
    fake.me.mockReturnValue(read.promise);
    const controller = controllerFor(fake);
    controller.start();
    await vi.waitFor(() => expect(fake.me).toHaveBeenCalled());
    await controller.requestSignOut();
    expect(controller.getView().state.kind).toBe("signed_out");

    read.resolve(ok(account()));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(controller.getView().state.kind).toBe("signed_out");
    expect(fake.locale.controller.acceptAccount).not.toHaveBeenCalled();
  });

  it("a first run overtaken by a second one cannot publish its stale account", async () => {
    const fake = fakeSession();
    const first = deferred<Awaited<ReturnType<typeof fake.me>>>();
    fake.me.mockReturnValueOnce(first.promise);
    fake.me.mockResolvedValueOnce(ok(account({ memberships: [membership("new")] })));
    const controller = controllerFor(fake);
    controller.start();
    await vi.waitFor(() => expect(fake.me).toHaveBeenCalledTimes(1));
    await controller.runChecks();
    expect(controller.getView().state).toMatchObject({
      kind: "ready",
      member: { membershipId: "new" },
    });

    first.resolve(ok(account({ gate: "ACCOUNT_INACTIVE" })));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(controller.getView().state).toMatchObject({
      kind: "ready",
      member: { membershipId: "new" },
    });
  });

  it("answers arriving after the root was removed change nothing", async () => {
    const fake = fakeSession();
    const read = deferred<Awaited<ReturnType<typeof fake.me>>>();
    fake.me.mockReturnValue(read.promise);
    const controller = controllerFor(fake);
    const seen = vi.fn();
    controller.subscribe(seen);
    controller.start();
    await vi.waitFor(() => expect(fake.me).toHaveBeenCalled());
    controller.dispose();
    seen.mockClear();
    read.resolve(fail("UNAUTHENTICATED", 401));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(seen).not.toHaveBeenCalled();
    expect(fake.signOutProcedure).not.toHaveBeenCalled();
  });
});

describe("shell events", () => {
  it("a second update signal on the update screen keeps the screen (same epoch)", async () => {
    const fake = fakeSession();
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "ready");
    fake.emit("update_required");
    const first = controller.getView();
    expect(first.state).toEqual({ kind: "update", minimum: "" });
    fake.emit("update_required");
    expect(controller.getView().epoch).toBe(first.epoch);
    expect(controller.getView()).toBe(first);
  });

  it("unauthenticated signs out from ready, and is ignored once signed out", async () => {
    const fake = fakeSession();
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "ready");
    fake.emit("unauthenticated");
    await settled(controller, "signed_out");
    expect(fake.signOutProcedure).toHaveBeenCalledWith({
      keepPublic: false,
      reason: "session_ended",
    });
    fake.emit("unauthenticated");
    expect(fake.signOutProcedure).toHaveBeenCalledTimes(1);
  });

  it("update_required is ignored while signing out", async () => {
    const fake = fakeSession();
    const procedure = deferred<null>();
    fake.signOutProcedure.mockReturnValue(procedure.promise);
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "ready");
    void controller.requestSignOut();
    await vi.waitFor(() => expect(fake.signOutProcedure).toHaveBeenCalled());
    fake.emit("update_required");
    expect(controller.getView().state.kind).toBe("boot");
    procedure.resolve(null);
    await settled(controller, "signed_out");
  });
});

describe("sign-out", () => {
  it("a failed sign-out shows the error and is retried first by Try again, with the same choice", async () => {
    const fake = fakeSession();
    fake.isSignedIn.mockResolvedValue(false);
    fake.signOutProcedure.mockRejectedValueOnce(new Error("left over"));
    const controller = controllerFor(fake);
    controller.start();
    expect((await settled(controller, "error")).state).toEqual({
      kind: "error",
      code: "INTERNAL_ERROR",
    });

    await controller.runChecks();
    expect(fake.signOutProcedure).toHaveBeenCalledTimes(2);
    expect(fake.signOutProcedure).toHaveBeenLastCalledWith({
      keepPublic: true,
      reason: "session_ended",
    });
    expect(controller.getView().state.kind).toBe("signed_out");
    expect(fake.compatibility).toHaveBeenCalledTimes(1);
  });

  it("a sign-out past 15000 ms shows the error, then the welcome screen when it ends", async () => {
    vi.useFakeTimers();
    const fake = fakeSession();
    const procedure = deferred<null>();
    fake.signOutProcedure.mockReturnValue(procedure.promise);
    const controller = controllerFor(fake);
    controller.start();
    await vi.advanceTimersByTimeAsync(0);
    void controller.requestSignOut();
    await vi.advanceTimersByTimeAsync(15000);
    expect(controller.getView().state).toEqual({ kind: "error", code: "INTERNAL_ERROR" });
    procedure.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.getView().state.kind).toBe("signed_out");
    controller.dispose();
  });

  it("the user's sign-out sends unsent answers first and asks about what is left", async () => {
    const fake = fakeSession();
    const counts = [3, 2];
    const send = vi.fn(async () => undefined);
    const controller = controllerFor(fake, {
      unsent: { count: async () => counts.shift() ?? 0, send },
    });
    controller.start();
    await settled(controller, "ready");

    await controller.requestSignOut();
    expect(send).toHaveBeenCalledTimes(1);
    expect(controller.getView().prompt).toEqual({ phase: "confirm", unsent: 2, events: 0 });
    expect(fake.signOutProcedure).not.toHaveBeenCalled();

    controller.cancelSignOut();
    expect(controller.getView().prompt).toBeNull();
    expect(controller.getView().state.kind).toBe("ready");

    counts.push(1, 1);
    await controller.requestSignOut();
    await controller.confirmSignOut();
    expect(fake.signOutProcedure).toHaveBeenCalledWith({ keepPublic: false, reason: "user" });
    expect(controller.getView().state.kind).toBe("signed_out");
  });

  it.each<[string, (number | Error)[], { unsent: number; events: number | null } | null]>([
    ["all delivered: signs out", [2, 0], null],
    ["some left: asks, naming them", [2, 1], { unsent: 0, events: 1 }],
    ["the outbox unreadable: asks", [2, new Error("store")], { unsent: 0, events: null }],
  ])(
    "the user's sign-out sends waiting lab mode notes first: %s",
    async (_name, pendings, prompt) => {
      const fake = fakeSession();
      const pending = vi.fn(async (member?: string | null) => {
        expect(member).toBe("m1");
        const next = pendings.shift() ?? 0;
        if (next instanceof Error) throw next;
        return next;
      });
      const flush = vi.fn(async () => undefined);
      const controller = controllerFor(fake, {
        deps: { ...fake.deps, labOutbox: { ...fake.deps.labOutbox, pending, flush } },
      });
      controller.start();
      await settled(controller, "ready");
      flush.mockClear();

      await controller.requestSignOut();
      expect(flush).toHaveBeenCalledWith({ now: true });
      if (prompt === null) {
        expect(controller.getView().state.kind).toBe("signed_out");
      } else {
        expect(controller.getView().prompt).toEqual({ phase: "confirm", ...prompt });
        expect(fake.signOutProcedure).not.toHaveBeenCalled();
      }
    },
  );

  it("a user's sign-out that failed runs again without asking twice", async () => {
    const fake = fakeSession();
    const controller = controllerFor(fake, {
      unsent: { count: async () => 1, send: async () => undefined },
    });
    fake.signOutProcedure.mockRejectedValueOnce(new Error("left over"));
    controller.start();
    await settled(controller, "ready");
    await controller.requestSignOut();
    await controller.confirmSignOut();
    expect(controller.getView().state).toEqual({ kind: "error", code: "INTERNAL_ERROR" });

    await controller.requestSignOut();
    expect(controller.getView().prompt).toBeNull();
    expect(fake.signOutProcedure).toHaveBeenCalledTimes(2);
    expect(fake.signOutProcedure).toHaveBeenLastCalledWith({ keepPublic: false, reason: "user" });
    expect(controller.getView().state.kind).toBe("signed_out");
  });

  it("the user's sign-out with everything sent goes straight on", async () => {
    const fake = fakeSession();
    const send = vi.fn(async () => undefined);
    const counts = [1, 0];
    const controller = controllerFor(fake, {
      unsent: { count: async () => counts.shift() ?? 0, send },
    });
    controller.start();
    await settled(controller, "ready");
    await controller.requestSignOut();
    expect(controller.getView().prompt).toBeNull();
    expect(controller.getView().state.kind).toBe("signed_out");
  });

  it("waits for the outbox flush and membership writes before the procedure", async () => {
    const fake = fakeSession();
    const controller = controllerFor(fake);
    controller.start();
    await settled(controller, "ready");
    fake.log.length = 0;
    await controller.requestSignOut();
    expect(fake.log.indexOf("procedure")).toBeGreaterThan(fake.log.indexOf("outbox.flush"));
    expect(fake.log.indexOf("procedure")).toBeGreaterThan(fake.log.indexOf("prepareCleanup"));
  });
});

describe("outbox delivery while ready", () => {
  it("flushes at once, every 15000 ms and when back online, and stops on leaving ready", async () => {
    vi.useFakeTimers();
    const fake = fakeSession();
    const controller = controllerFor(fake);
    controller.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.getView().state.kind).toBe("ready");
    expect(fake.flush).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(15000);
    expect(fake.flush).toHaveBeenCalledTimes(2);
    fake.goOnline();
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.flush).toHaveBeenCalledTimes(3);

    fake.emit("update_required");
    await vi.advanceTimersByTimeAsync(45000);
    fake.goOnline();
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.flush).toHaveBeenCalledTimes(3);
    controller.dispose();
  });
});
