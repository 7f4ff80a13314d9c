import { act, render, screen } from "@testing-library/react";
import { fail, ok } from "../result";
import { FRAME_ROUTES } from "../frame/testing/fixtures";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS } from "./appParts";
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

function mount(fake: ReturnType<typeof fakeSession>) {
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
    <AppPartsProvider parts={{ ...EMPTY_PARTS, routes: FRAME_ROUTES }}>
      <SessionRoot deps={deps} layer={layer} options={options} />
    </AppPartsProvider>,
  );
}

describe("a start while the service cannot be reached", () => {
  it("tries again by itself, backing off from 2 s to a minute, and at once when the connection returns", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(null, null));
    fake.readPointer.mockResolvedValue({
      schoolId: account().memberships[0]!.schoolId,
      attemptId: "att_1",
    });
    mount(fake);
    await pass(0);
    expect(screen.getByTestId("session-error")).toBeInTheDocument();
    expect(screen.getByTestId("session-retrying")).toHaveTextContent(
      "This screen tries again by itself when the connection returns.",
    );
    expect(fake.me).toHaveBeenCalledTimes(1);

    let calls = 1;
    for (const wait of [2000, 4000, 8000, 16000, 32000, 60000, 60000]) {
      await pass(wait - 1);
      expect(fake.me).toHaveBeenCalledTimes(calls);
      await pass(1);
      calls += 1;
      expect(fake.me).toHaveBeenCalledTimes(calls);
      expect(screen.getByTestId("session-error")).toBeInTheDocument();
    }

    // The service is back before the next try is due: the connection's return starts it.
    fake.me.mockResolvedValue(ok(account()));
    act(() => fake.goOnline());
    await pass(0);
    expect(fake.compatibility).toHaveBeenCalledTimes(calls + 1);
    expect(fake.readPointer).toHaveBeenCalled();
    expect(screen.queryByTestId("session-error")).toBeNull();
  });

  it("leaves other failures to the student's Try again", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail("SERVICE_UNAVAILABLE", 503));
    mount(fake);
    await pass(0);
    expect(screen.getByTestId("session-error")).toBeInTheDocument();
    expect(screen.queryByTestId("session-retrying")).toBeNull();
    act(() => fake.goOnline());
    await pass(120000);
    expect(fake.me).toHaveBeenCalledTimes(1);
  });
});
