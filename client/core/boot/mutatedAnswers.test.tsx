import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createDemoWorkspace, DEMO_SCHOOL_ID, type DemoWorkspace, type Persona } from "../../demo";
import { announceRoute, notificationsRoute } from "../notifications/routes";
import { helpRoute, settingsRoute, whatsNewRoute } from "../settings/routes";
import type { Api } from "../service";
import type { SchoolLocaleReader } from "./appDeps";
import { NO_DEVICE_RECORDS, type AppParts, type DeviceRecords } from "./appParts";
import { renderApp } from "./appRoot";
import {
  DEMO_APP,
  demoContainerOver,
  settingsLocale,
  type CompositionEnvironment,
} from "./compositionRoot";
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
  /** What shows once the read's answer is in; a screen left loading shows nothing of it. */
  landed?: string;
  /** Puts the demo where the read is made; may stand in for what a role or the host brings. */
  arrange?(demo: DemoWorkspace): Stand | void;
}

interface Stand {
  device?: DeviceRecords;
  schoolLocale?(api: Api): SchoolLocaleReader;
  /** A fixed answer the service gives on another path. */
  answer?: { path: RegExp; body: unknown };
}

async function openAnnouncements() {
  fireEvent.click(await screen.findByTestId("nav-announce"));
  // The screen's code arrives on first use.
  await screen.findByTestId("announce");
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  // A class list that could not be read leaves nothing to choose.
  const select = screen.queryByTestId("announce-class") as HTMLSelectElement | null;
  const option = [...(select?.options ?? [])].find((entry) => entry.value !== "");
  if (select && option) fireEvent.change(select, { target: { value: option.value } });
}

/**
 * The service asks for a newer client at start while the student has a test open on this
 * device. Only the start-up check says so: the demo refuses every other call of an old client,
 * the attempt read among them, so raising its minimum version would leave nothing to read.
 */
function openTestAtUpdate(demo: DemoWorkspace): Stand {
  const student = demo.world.data.memberships.find(
    (entry) => entry.appUserId === demo.world.data.personas.student,
  );
  const open = [...demo.world.attempts.attempts.entries()].find(
    ([, entry]) =>
      entry.membershipId === student?.membershipId && entry.record.state === "in_progress",
  );
  if (!open) throw new Error("the demo student has no open test");
  const pointer = { schoolId: DEMO_SCHOOL_ID, attemptId: open[0] };
  return {
    device: { ...NO_DEVICE_RECORDS, openAttempt: async () => pointer },
    answer: { path: /\/client-compatibility$/, body: { minimum: "99.0.0", supported: false } },
  };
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
  {
    name: "account.notice",
    persona: "student",
    path: /\/notice-versions\/[^/]+$/,
    landed: '[data-testid="activation-notice"] input, [data-testid="activation-notice-retry"]',
    arrange: (demo) => {
      Object.assign(demo.world.accountOfPersona("student"), {
        gate: "NOTICE_ACCEPTANCE_REQUIRED",
        consentState: "acceptance_required",
      });
    },
  },
  {
    name: "attempts.get",
    persona: "student",
    path: /\/attempts\/[^/]+$/,
    landed: '[data-testid="finish-open-attempt"], [data-testid="retry-open-attempt"]',
    arrange: openTestAtUpdate,
  },
  {
    name: "schoolAdmin.classrooms",
    persona: "school_admin",
    path: /\/classrooms$/,
    visit: openAnnouncements,
  },
  {
    // The demo answers the school's language itself; the host's reader is put in its place.
    name: "schoolAdmin.settings",
    persona: "student",
    path: /\/settings$/,
    // Only a preference: whatever it holds, the sign-in goes on to the frame.
    landed: '[data-testid="sidebar"]',
    arrange: () => ({ schoolLocale: settingsLocale }),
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

// The core's own screens; the roles' screens are not part of this check.
const shared = [notificationsRoute, settingsRoute, helpRoute, whatsNewRoute];
const baseParts: AppParts = {
  routes: {
    student: shared,
    teacher: [announceRoute, ...shared],
    school_admin: [announceRoute, ...shared],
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

function jsonResponse(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { "content-type": "application/json" },
  });
}

/** The demo, with the answers to one path passed through `bend` on their way in. */
function steeredDemo(
  demo: DemoWorkspace,
  path: RegExp,
  bend: (body: unknown) => unknown,
  seen: unknown[],
  fixed?: Stand["answer"],
) {
  const steered: DemoWorkspace = {
    ...demo,
    serviceConfig: (options) => {
      const config = demo.serviceConfig(options);
      return {
        ...config,
        fetch: async (input, init) => {
          const response = await config.fetch(input, init);
          const url = typeof input === "string" ? input : (input as Request).url;
          const pathname = new URL(url).pathname;
          if (fixed?.path.test(pathname)) return jsonResponse(200, fixed.body);
          if (!path.test(pathname) || !response.ok) return response;
          const body = (await response.json()) as unknown;
          seen.push(body);
          return jsonResponse(response.status, bend(body));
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
  const demo = createDemoWorkspace({ inspector: false });
  const stand = read.arrange?.(demo) ?? {};
  const steered = steeredDemo(demo, read.path, bend, seen, stand.answer);
  const container = demoContainerOver(steered, env, DEMO_APP);
  const deps = stand.schoolLocale
    ? { ...container, schoolLocale: stand.schoolLocale(container.api) }
    : container;
  const parts = stand.device ? { ...baseParts, device: stand.device } : baseParts;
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

async function shows(selector: string): Promise<boolean> {
  try {
    await waitFor(() => expect(document.querySelector(selector)).not.toBeNull());
    return true;
  } catch {
    return false;
  }
}

describe("the window with mutated service answers", () => {
  const consoleError = vi.spyOn(console, "error");
  afterEach(() => consoleError.mockClear());

  describe.each(READS)("$name", (read) => {
    // The cases are made from the real answer, read once as the app reads it.
    let cases: Mutation[] = [];
    beforeAll(async () => {
      const { seen, close } = await runApp(read, (body) => body);
      const landed = read.landed ? await shows(read.landed) : true;
      close();
      expect(seen.length).toBeGreaterThan(0);
      expect(landed).toBe(true);
      cases = mutationsOf(seen[0]);
    }, 20_000);

    it("shows a screen or a worded error for every bent answer, and nothing fails", async () => {
      const blank: string[] = [];
      const crashed: string[] = [];
      const stuck: string[] = [];
      for (const mutation of cases) {
        const { view, close } = await runApp(read, mutation.bend);
        const text = view.container.textContent?.trim() ?? "";
        if (text === "") blank.push(mutation.label);
        if (screen.queryByTestId("startup-error") || screen.queryByTestId("screen-error")) {
          crashed.push(mutation.label);
        }
        if (read.landed && !(await shows(read.landed))) stuck.push(mutation.label);
        close();
      }
      expect(cases.length).toBeGreaterThan(3);
      expect(blank).toEqual([]);
      expect(crashed).toEqual([]);
      expect(stuck).toEqual([]);
      expect(consoleError).not.toHaveBeenCalledWith(
        "A view failed and was replaced by its error notice.",
        expect.anything(),
        expect.anything(),
      );
    }, 120_000);
  });
});
