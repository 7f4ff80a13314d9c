import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useI18n } from "../i18n/I18nProvider";
import type { KeyValueStore } from "../store/keyValueStore";
import { deferred } from "../ui/testing/deferred";
import type { AppDeps } from "./appDeps";
import type { AppStart } from "./appRoot";
import { DemoStart } from "./DemoStart";

function Session() {
  const { locale } = useI18n();
  return <p>session in {locale}</p>;
}

function fakeApp() {
  const choosePersona = vi.fn(async () => undefined);
  const deps = { demo: true, choosePersona } as unknown as AppDeps;
  const app: AppStart = {
    create: vi.fn(async () => deps),
    renderApp: () => null,
    renderSession: () => <Session />,
    endSession: async () => undefined,
    preload: vi.fn(),
  };
  return { app, choosePersona };
}

const student = () => screen.getByTestId("demo-persona-student");

describe("demo start", () => {
  it("shows a usable welcome before the workspace; a persona waits for it, then the session runs on the welcome's store and language", async () => {
    const arrival = deferred<AppStart>();
    const load = vi.fn((_store: KeyValueStore) => arrival.promise);
    const { app, choosePersona } = fakeApp();
    render(<DemoStart load={load} />);

    expect(student()).toBeEnabled();
    await waitFor(() => expect(load).toHaveBeenCalledTimes(1));
    fireEvent.click(screen.getByTestId("welcome-language-mr"));
    const store = load.mock.calls[0]![0];
    await waitFor(async () => expect(await store.get("vx.locale")).toBe("mr"));

    fireEvent.click(student());
    expect(student()).toBeDisabled();
    await act(async () => arrival.resolve(app));

    expect(await screen.findByText("session in mr")).toBeInTheDocument();
    expect(choosePersona).toHaveBeenCalledWith("student");
    expect(app.create).toHaveBeenCalledTimes(1);
    expect(app.preload).toHaveBeenCalled();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("a workspace that does not arrive leaves the welcome with its error, and the next choice tries again", async () => {
    const { app } = fakeApp();
    const load = vi
      .fn<(store: KeyValueStore) => Promise<AppStart>>()
      .mockRejectedValueOnce(new Error("chunk refused"))
      .mockRejectedValueOnce(new Error("chunk refused"))
      .mockResolvedValue(app);
    render(<DemoStart load={load} />);
    await waitFor(() => expect(load).toHaveBeenCalledTimes(1));

    fireEvent.click(student());
    expect(await screen.findByTestId("sign-in-error")).toBeInTheDocument();
    expect(screen.getByTestId("welcome")).toBeInTheDocument();

    fireEvent.click(student());
    expect(await screen.findByText("session in en")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(3);
  });

  it("clears what an ended session left in the page's storage, keeping the device's preferences", async () => {
    localStorage.setItem("vx.feedback.notes.v1", "[]");
    localStorage.setItem("vx-desktop-appearance", "dark");
    render(<DemoStart load={() => new Promise<AppStart>(() => undefined)} />);
    await waitFor(() => expect(localStorage.getItem("vx.feedback.notes.v1")).toBeNull());
    expect(localStorage.getItem("vx-desktop-appearance")).toBe("dark");
    localStorage.clear();
  });
});
