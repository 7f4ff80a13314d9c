import { act, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { fail, ok } from "../result";
import { FRAME_ROUTES } from "../frame/testing/fixtures";
import { IDENTITY_RECORD_KEY } from "../identity/record";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS, type OfflineStart } from "./appParts";
import type { LocaleLayerValue } from "./LocaleLayer";
import { SessionRoot } from "./SessionRoot";
import { account, fakeSession } from "./testing/fakeSession";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const mounts = { count: 0 };

function Sitting() {
  useEffect(() => {
    mounts.count += 1;
  }, []);
  return <p data-testid="sitting">going on offline</p>;
}

async function mount(
  fake: ReturnType<typeof fakeSession>,
  offlineStart: OfflineStart,
  signedIn: string | null = "sess_1",
) {
  mounts.count = 0;
  if (signedIn !== null) {
    await fake.store.set(IDENTITY_RECORD_KEY, JSON.stringify({ client: "c", sessionId: signedIn }));
  }
  const deps = {
    ...fake.deps,
    api: { ...fake.deps.api, notifications: { list: async () => ok({ notifications: [] }) } },
    media: { profile: { get: async () => fail("NOT_FOUND", 404) } },
    images: { src: async (url: string) => url, release: () => undefined },
  } as unknown as AppDeps;
  const layer = { ...fake.locale, choose: vi.fn() } as unknown as LocaleLayerValue;
  const options = {
    signOutProcedure: fake.signOutProcedure,
    readPointer: fake.readPointer,
    unsent: { count: async () => 0, send: async () => undefined },
  };
  render(
    <AppPartsProvider parts={{ ...EMPTY_PARTS, routes: FRAME_ROUTES, offlineStart }}>
      <SessionRoot deps={deps} layer={layer} options={options} />
    </AppPartsProvider>,
  );
  await pass(0);
}

const sitting = { key: "att_1", Screen: Sitting };

describe("a start that cannot reach the service, with a role able to go on offline", () => {
  it.each([
    { case: "unreachable, something kept", me: fail(null, null), found: true, shows: "sitting" },
    {
      case: "unreachable, nothing kept",
      me: fail(null, null),
      found: false,
      shows: "session-error",
    },
    {
      case: "the service refuses the session",
      me: fail("UNAUTHENTICATED", 401),
      found: true,
      shows: null,
    },
    {
      case: "the service is down",
      me: fail("SERVICE_UNAVAILABLE", 503),
      found: true,
      shows: "session-error",
    },
  ])("$case: shows $shows", async ({ me, found, shows }) => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(me);
    const offlineStart = vi.fn<OfflineStart>(async () => (found ? sitting : null));
    await mount(fake, offlineStart);
    if (shows) expect(screen.getByTestId(shows)).toBeInTheDocument();
    if (shows !== "sitting") expect(screen.queryByTestId("sitting")).toBeNull();
    if (me.ok === false && me.error.code === null)
      expect(offlineStart).toHaveBeenCalledWith(expect.anything(), "sess_1");
    else expect(offlineStart).not.toHaveBeenCalled();
    if (me.ok === false && me.error.code === "UNAUTHENTICATED")
      expect(fake.signOutProcedure).toHaveBeenCalled();
  });

  it("asks nothing of the role when no sign-in is kept to tie it to", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(null, null));
    const offlineStart = vi.fn<OfflineStart>(async () => sitting);
    await mount(fake, offlineStart, null);
    expect(offlineStart).not.toHaveBeenCalled();
    expect(screen.getByTestId("session-error")).toBeInTheDocument();
  });

  it("keeps trying behind the sitting without disturbing it, then hands over to the frame", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(null, null));
    fake.readPointer.mockResolvedValue({
      schoolId: account().memberships[0]!.schoolId,
      attemptId: "att_1",
    });
    await mount(fake, async () => sitting);
    expect(screen.getByTestId("sitting")).toBeInTheDocument();

    let calls = 1;
    for (const wait of [2000, 4000, 8000]) {
      await pass(wait);
      calls += 1;
      expect(fake.me).toHaveBeenCalledTimes(calls);
      expect(screen.getByTestId("sitting")).toBeInTheDocument();
      expect(screen.queryByTestId("boot-loader")).toBeNull();
    }
    // A service that answers only that it is down does not end the sitting either.
    fake.me.mockResolvedValue(fail("SERVICE_UNAVAILABLE", 503));
    await pass(16000);
    expect(screen.getByTestId("sitting")).toBeInTheDocument();
    expect(mounts.count).toBe(1);

    fake.me.mockResolvedValue(ok(account()));
    act(() => fake.goOnline());
    await pass(0);
    expect(screen.queryByTestId("sitting")).toBeNull();
    expect(fake.readPointer).toHaveBeenCalled();
    expect(screen.queryByTestId("session-error")).toBeNull();
  });

  it("gives way to a sign-out when the service, back, ends the session", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(null, null));
    await mount(fake, async () => sitting);
    expect(screen.getByTestId("sitting")).toBeInTheDocument();
    fake.me.mockResolvedValue(fail("ACCOUNT_INACTIVE", 403));
    await pass(2000);
    expect(screen.queryByTestId("sitting")).toBeNull();
    expect(fake.signOutProcedure).toHaveBeenCalled();
  });
});
