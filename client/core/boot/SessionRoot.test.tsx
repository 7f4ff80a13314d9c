import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fail, ok } from "../result";
import { FRAME_ROUTES } from "../frame/testing/fixtures";
import type { AppDeps } from "./appDeps";
import { AppPartsProvider, EMPTY_PARTS } from "./appParts";
import type { LocaleLayerValue } from "./LocaleLayer";
import { SessionRoot } from "./SessionRoot";
import { account, fakeSession } from "./testing/fakeSession";

function mount(fake: ReturnType<typeof fakeSession>) {
  const deps = {
    ...fake.deps,
    shell: { config: vi.fn(), openWeb: vi.fn(async () => undefined) },
    api: { ...fake.deps.api, attempts: { get: vi.fn(async () => fail("UPGRADE_REQUIRED", 426)) } },
  } as unknown as AppDeps;
  const layer = {
    ...fake.locale,
    controller: fake.locale.controller,
    choose: vi.fn(),
  } as unknown as LocaleLayerValue;
  const options = {
    signOutProcedure: fake.signOutProcedure,
    readPointer: fake.readPointer,
    unsent: { count: async () => 0, send: async () => undefined },
  };
  return render(<SessionRoot deps={deps} layer={layer} options={options} />);
}

describe("session root", () => {
  it("a second update signal while the update screen shows keeps the screen and its check", async () => {
    const fake = fakeSession();
    fake.compatibility.mockResolvedValue(ok({ minimum: "2.0.0", supported: false }));
    mount(fake);
    const shown = await screen.findByTestId("update-required");
    expect(shown).toHaveTextContent("Install version 2.0.0 or later.");
    await vi.waitFor(() => expect(fake.isSignedIn).toHaveBeenCalledTimes(1));

    act(() => fake.emit("update_required"));
    act(() => fake.emit("update_required"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByTestId("update-required")).toBe(shown);
    expect(fake.isSignedIn).toHaveBeenCalledTimes(1);
  });

  it("a failing account read ends in the session error with Try again and Sign out", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(fail(null, null));
    mount(fake);
    const panel = await screen.findByTestId("session-error");
    expect(panel).toHaveTextContent("You are offline. Check the connection and try again.");
    expect(panel.closest("main.vx-app")).not.toBeNull();

    fake.me.mockResolvedValue(fail("SERVICE_UNAVAILABLE", 503));
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await vi.waitFor(() => expect(fake.me).toHaveBeenCalledTimes(2));
    await screen.findByTestId("session-error");

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await vi.waitFor(() =>
      expect(fake.signOutProcedure).toHaveBeenCalledWith({ keepPublic: false, reason: "user" }),
    );
  });

  it("asks before signing out over unsent answers and lab mode notes, naming how many", async () => {
    const fake = fakeSession();
    fake.me.mockResolvedValue(ok(account({ memberships: [] })));
    const deps = {
      ...fake.deps,
      labOutbox: { ...fake.deps.labOutbox, pending: async () => 3 },
      shell: { config: vi.fn(), openWeb: vi.fn(async () => undefined) },
    } as unknown as AppDeps;
    const layer = { ...fake.locale, choose: vi.fn() } as unknown as LocaleLayerValue;
    render(
      <SessionRoot
        deps={deps}
        layer={layer}
        options={{
          signOutProcedure: fake.signOutProcedure,
          readPointer: fake.readPointer,
          unsent: { count: async () => 2, send: async () => undefined },
        }}
      />,
    );
    await screen.findByTestId("gate-no_membership");
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog).toHaveTextContent("2 answers have not reached your school yet.");
    expect(dialog).toHaveTextContent("3 lab mode notes (such as leaving full screen) have not");
    fireEvent.click(screen.getByTestId("sign-out-unsent-cancel"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(fake.signOutProcedure).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    fireEvent.click(await screen.findByTestId("sign-out-unsent-confirm"));
    await vi.waitFor(() => expect(fake.signOutProcedure).toHaveBeenCalled());
  });

  it("a failure outside any screen shows the start-up error; Try again and Sign out still work", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const fake = fakeSession();
    let broken = false;
    const deps = {
      ...fake.deps,
      api: { ...fake.deps.api, notifications: { list: async () => ok({ notifications: [] }) } },
      media: { profile: { get: async () => fail("NOT_FOUND", 404) } },
      images: { src: async (url: string) => url, release: () => undefined },
      // The frame reads the platform on every render; here that read breaks on demand.
      app: {
        version: "1.0.0",
        get platform() {
          if (broken) throw new TypeError("platform unreadable");
          return "linux";
        },
      },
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
    await screen.findByTestId("sidebar");

    broken = true;
    fireEvent.click(screen.getByTestId("nav-results"));
    const panel = await screen.findByTestId("startup-error");
    expect(panel).toHaveTextContent("Something went wrong. Try again later.");

    broken = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await screen.findByTestId("sidebar");

    broken = true;
    fireEvent.click(screen.getByTestId("nav-home"));
    await screen.findByTestId("startup-error");
    broken = false;
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await vi.waitFor(() =>
      expect(fake.signOutProcedure).toHaveBeenCalledWith({ keepPublic: false, reason: "user" }),
    );
    consoleError.mockRestore();
  });
});
