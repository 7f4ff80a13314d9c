import { screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AppDeps } from "./appDeps";
import { EMPTY_PARTS } from "./appParts";
import { bootstrap, startedEarly } from "./bootstrap";
import { showEarlyWelcome } from "./earlyWelcome";
import { welcomeTemplates } from "./welcomeMarkup";

const root = vi.hoisted(() => ({
  appStart: vi.fn(() => ({
    create: async () => ({ demo: false }) as unknown as AppDeps,
    renderApp: () => <p>application</p>,
    renderSession: () => null,
    endSession: async () => undefined,
    preload: () => undefined,
  })),
}));
vi.mock("./appRoot", () => root);

afterEach(() => {
  delete window.veridexHost;
  document.body.innerHTML = "";
  root.appStart.mockClear();
});

const SERVICE = {
  apiBaseUrl: "https://api.veridex.example",
  publishableKey: "pk_test_x",
  clerkFrontendApi: "https://clerk.veridex.example",
  version: "1.0.0",
  platform: "linux",
};
const NO_SERVICE = { ...SERVICE, apiBaseUrl: null, publishableKey: null, clerkFrontendApi: null };

function page() {
  const element = document.createElement("div");
  element.id = "root";
  document.body.append(element);
}

describe("the container started with the script", () => {
  it("hands the root the creation already under way, and a retry creates afresh", async () => {
    const made: string[] = [];
    const create = vi.fn(async () => {
      made.push(`deps ${made.length + 1}`);
      if (made.length === 1) throw new Error("host not answering");
      return { name: made.at(-1) } as unknown as AppDeps;
    });

    const take = startedEarly(create);
    expect(create).toHaveBeenCalledTimes(1);

    await expect(take()).rejects.toThrow("host not answering");
    expect(create).toHaveBeenCalledTimes(1);
    await expect(take()).resolves.toEqual({ name: "deps 2" });
    expect(create).toHaveBeenCalledTimes(2);
  });
});

describe("bootstrap", () => {
  it.each([
    ["that carries a service", SERVICE],
    ["that does not answer as expected", null],
  ])(
    "inside a host %s fetches the roles' parts and the app root at once, and shows the app",
    async (_label, config) => {
      window.veridexHost = { invoke: async () => config, listen: () => () => undefined };
      page();
      const loadParts = vi.fn(async () => EMPTY_PARTS);
      bootstrap(loadParts);
      await waitFor(() => expect(loadParts).toHaveBeenCalledTimes(1));
      expect(await screen.findByText("application")).toBeInTheDocument();
      expect(root.appStart).toHaveBeenCalledWith(EMPTY_PARTS, undefined);
    },
  );

  it("inside a host without a service shows the demo's welcome first, as the page was built, then the rest over its store", async () => {
    const invoke = vi.fn(async () => NO_SERVICE);
    window.veridexHost = { invoke, listen: () => () => undefined };
    page();
    document.body.insertAdjacentHTML("beforeend", await welcomeTemplates());
    // The early script shows the built copy once the host has answered.
    expect(showEarlyWelcome()).toBe(false);
    await waitFor(() => expect(document.querySelector("[data-early-welcome]")).not.toBeNull());
    const built = screen.getByTestId("demo-persona-student");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const loadParts = vi.fn(async () => EMPTY_PARTS);
    bootstrap(loadParts);
    await waitFor(() => expect(document.querySelector("[data-early-welcome]")).toBeNull());
    expect(screen.getByTestId("demo-persona-student")).toBe(built);
    expect(built).toBeEnabled();
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
    // One question to the host serves the early script and the entry.
    expect(invoke).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(root.appStart).toHaveBeenCalledTimes(1));
    expect(root.appStart).toHaveBeenCalledWith(
      EMPTY_PARTS,
      expect.objectContaining({ get: expect.any(Function) }),
    );
  });

  it("outside the host shows the demo's welcome first, then fetches the rest over its store", async () => {
    page();
    const loadParts = vi.fn(async () => EMPTY_PARTS);
    bootstrap(loadParts);
    expect(loadParts).not.toHaveBeenCalled();
    expect(await screen.findByTestId("demo-persona-student")).toBeEnabled();
    await waitFor(() => expect(root.appStart).toHaveBeenCalledTimes(1));
    expect(root.appStart).toHaveBeenCalledWith(
      EMPTY_PARTS,
      expect.objectContaining({ get: expect.any(Function) }),
    );
  });

  it("outside the host takes over the welcome the page was built with, element for element", async () => {
    page();
    document.body.insertAdjacentHTML("beforeend", await welcomeTemplates());
    expect(showEarlyWelcome()).toBe(true);
    const built = screen.getByTestId("demo-persona-student");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    screen.getByTestId("welcome-invite-open").click();
    bootstrap(vi.fn(async () => EMPTY_PARTS));
    // The click made on the built copy is made again once the app has it.
    expect(await screen.findByTestId("welcome-invite")).toBeInTheDocument();
    expect(document.querySelector("[data-early-welcome]")).toBeNull();
    expect(screen.getByTestId("demo-persona-student")).toBe(built);
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
  });
});
