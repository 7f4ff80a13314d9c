import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createDemoWorkspace, type DemoWorkspace, type Persona } from "../../demo";
import { announceRouteScreens, notificationsRouteScreens } from "../notifications/routes";
import { settingsRouteScreens } from "../settings/routes";
import { NO_DEVICE_RECORDS, type AppParts } from "./appParts";
import { renderApp } from "./bootstrap";
import { DEMO_APP, demoContainerOver, type CompositionEnvironment } from "./compositionRoot";
import { createMemoryWindow, noDeepLinks } from "./windows";

// Every read the core itself makes, with where in the app it shows. Each is fed its real demo
// answer bent one way at a time; whatever the answer holds, the window shows a screen, the
// frame or a worded error, never nothing and never a crash.

type Mutation = { label: string; bend(body: unknown): unknown };

interface Read {
  name: string;
  persona: Persona;
  path: RegExp;
  /** Brings the read on screen once the frame is up. */
  visit?: () => Promise<void>;
}

async function openAnnouncements() {
  fireEvent.click(await screen.findByTestId("nav-announce"));
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  // A class list that could not be read leaves nothing to choose.
  const select = screen.queryByTestId("announce-class") as HTMLSelectElement | null;
  const option = [...(select?.options ?? [])].find((entry) => entry.value !== "");
  if (select && option) fireEvent.change(select, { target: { value: option.value } });
}

const READS: Read[] = [
  { name: "session.me", persona: "student", path: /\/api\/v1\/me$/ },
  { name: "session.compatibility", persona: "student", path: /\/client-compatibility/ },
  {
    name: "notifications.list",
    persona: "student",
    path: /\/api\/v1\/notifications$/,
    visit: async () => {
      fireEvent.click(await screen.findByTestId("nav-notifications"));
    },
  },
  { name: "profile.get", persona: "teacher", path: /\/profile$/ },
  {
    name: "teacher.classrooms",
    persona: "teacher",
    path: /\/classrooms$/,
    visit: openAnnouncements,
  },
  {
    name: "notifications.announcements",
    persona: "teacher",
    path: /\/announcements$/,
    visit: openAnnouncements,
  },
];

function wrongType(value: unknown): unknown {
  if (typeof value === "string") return 42;
  if (typeof value === "number" || typeof value === "boolean") return "7";
  if (Array.isArray(value)) return { length: 1 };
  if (value === null) return ["x"];
  return "x";
}

type Path = (string | number)[];

function at(body: unknown, path: Path): unknown {
  return path.reduce<unknown>(
    (value, step) => (value as Record<string | number, unknown> | null)?.[step],
    body,
  );
}

function bent(body: unknown, path: Path, change: (value: unknown) => unknown | typeof REMOVE) {
  const copy = structuredClone(body) as Record<string | number, unknown>;
  const parent = at(copy, path.slice(0, -1)) as Record<string | number, unknown>;
  const last = path[path.length - 1]!;
  const next = change(parent[last]);
  if (next === REMOVE) delete parent[last];
  else parent[last] = next;
  return copy;
}

const REMOVE = Symbol("remove");

/** Every member, and the members of the first entry of every list, three ways each. */
function mutationsOf(sample: unknown): Mutation[] {
  const found: Mutation[] = [
    { label: "null", bend: () => null },
    { label: "a string", bend: () => "x" },
    { label: "an empty list", bend: () => [] },
  ];
  const walk = (value: unknown, path: Path, depth: number) => {
    if (depth > 3 || typeof value !== "object" || value === null) return;
    const entries: [string | number, unknown][] = Array.isArray(value)
      ? value.length > 0
        ? [[0, value[0]]]
        : []
      : Object.entries(value);
    for (const [key, member] of entries) {
      const here = [...path, key];
      const name = here.join(".");
      found.push(
        { label: `${name} missing`, bend: (body) => bent(body, here, () => REMOVE) },
        { label: `${name} null`, bend: (body) => bent(body, here, () => null) },
        { label: `${name} of the wrong type`, bend: (body) => bent(body, here, wrongType) },
      );
      walk(member, here, depth + 1);
    }
  };
  walk(sample, [], 0);
  return found;
}

const parts: AppParts = {
  screens: {
    all: { ...settingsRouteScreens, ...notificationsRouteScreens },
    teacher: announceRouteScreens,
    school_admin: announceRouteScreens,
  },
  device: NO_DEVICE_RECORDS,
};

const env: CompositionEnvironment = {
  insideHost: () => false,
  binding: () => {
    throw new Error("no host here");
  },
  hostWindow: createMemoryWindow,
  hostDeepLinks: () => noDeepLinks,
  connectivity: () => ({ isOnline: () => true, subscribe: () => () => undefined }),
  now: () => Date.now(),
};

/** The demo, with the answers to one path passed through `bend` on their way in. */
function steeredDemo(path: RegExp, bend: (body: unknown) => unknown, seen: unknown[]) {
  const demo = createDemoWorkspace({ inspector: false });
  const steered: DemoWorkspace = {
    ...demo,
    serviceConfig: (options) => {
      const config = demo.serviceConfig(options);
      return {
        ...config,
        fetch: async (input, init) => {
          const response = await config.fetch(input, init);
          const url = typeof input === "string" ? input : (input as Request).url;
          if (!path.test(new URL(url).pathname) || !response.ok) return response;
          const body = (await response.json()) as unknown;
          seen.push(body);
          return new Response(JSON.stringify(bend(body)), {
            status: response.status,
            headers: { "content-type": "application/json" },
          });
        },
      };
    },
  };
  return steered;
}

// What the window shows once the start-up checks are through.
const SETTLED =
  /^(sidebar|session-error|startup-error|gate-.*|activation.*|choose-school|welcome|update-required)$/;

function settled(): boolean {
  return [...document.querySelectorAll("[data-testid]")].some((element) =>
    SETTLED.test(element.getAttribute("data-testid") ?? ""),
  );
}

async function runApp(read: Read, bend: (body: unknown) => unknown) {
  const seen: unknown[] = [];
  const deps = demoContainerOver(steeredDemo(read.path, bend, seen), env, DEMO_APP);
  await deps.choosePersona?.(read.persona);
  const view = render(renderApp(deps, parts));
  await waitFor(() => expect(settled()).toBe(true));
  if (read.visit && screen.queryByTestId("sidebar")) await read.visit();
  // Let every read started by the screens land.
  for (let turn = 0; turn < 5; turn += 1) await act(() => new Promise((r) => setTimeout(r, 0)));
  const close = () => {
    view.unmount();
    view.container.remove();
  };
  return { view, seen, close };
}

describe("the window with mutated service answers", () => {
  const consoleError = vi.spyOn(console, "error");
  afterEach(() => consoleError.mockClear());

  describe.each(READS)("$name", (read) => {
    // The cases are made from the real answer, read once as the app reads it.
    let cases: Mutation[] = [];
    beforeAll(async () => {
      const { seen, close } = await runApp(read, (body) => body);
      expect(seen.length).toBeGreaterThan(0);
      cases = mutationsOf(seen[0]);
      close();
    }, 20_000);

    it("shows a screen or a worded error for every bent answer, and nothing fails", async () => {
      const blank: string[] = [];
      const crashed: string[] = [];
      for (const mutation of cases) {
        const { view, close } = await runApp(read, mutation.bend);
        const text = view.container.textContent?.trim() ?? "";
        if (text === "") blank.push(mutation.label);
        if (screen.queryByTestId("startup-error") || screen.queryByTestId("screen-error")) {
          crashed.push(mutation.label);
        }
        close();
      }
      expect(cases.length).toBeGreaterThan(3);
      expect(blank).toEqual([]);
      expect(crashed).toEqual([]);
      expect(consoleError).not.toHaveBeenCalledWith(
        "A view failed and was replaced by its error notice.",
        expect.anything(),
        expect.anything(),
      );
    }, 120_000);
  });
});
