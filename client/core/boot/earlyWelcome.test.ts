import { LANGUAGE_HINT_KEY } from "../i18n/languageHint";

type Early = typeof import("./earlyWelcome");

// Each case starts from a page as built: the splash in the root, a welcome template per language.
function builtPage() {
  document.documentElement.removeAttribute("data-theme");
  document.body.innerHTML = `
    <div id="root"><div id="vx-splash"></div></div>
    <template id="vx-welcome-en"><main><button data-testid="first" aria-busy="false">First</button><button data-testid="second">Second</button><p>Welcome</p></main></template>
    <template id="vx-welcome-mr"><main><button data-testid="first">पहिले</button></main></template>`;
}

const SERVICE = {
  apiBaseUrl: "https://api.veridex.example",
  publishableKey: "pk_test_x",
  clerkFrontendApi: "https://clerk.veridex.example",
  version: "1.0.0",
  platform: "linux",
};

function inHost(config: unknown) {
  const answer = config instanceof Promise ? config : Promise.resolve(config);
  answer.catch(() => undefined);
  (window as { veridexHost?: unknown }).veridexHost = { invoke: () => answer };
}

let current: Early | null = null;

async function freshModule(): Promise<Early> {
  vi.resetModules();
  current = await import("./earlyWelcome");
  return current;
}

// A copy left showing would go on hearing the next case's clicks.
afterEach(() => {
  current?.handOverEarlyWelcome();
  current = null;
  vi.restoreAllMocks();
});

/** What the app draws in place of the early copy: the same controls, each noting its clicks. */
function appDraws(clicked: string[]) {
  const root = document.getElementById("root")!;
  root.innerHTML = `<main><button data-testid="first">First</button><button data-testid="second">Second</button></main>`;
  for (const button of root.querySelectorAll("button")) {
    button.addEventListener("click", () => clicked.push(button.dataset.testid!));
  }
}

beforeEach(() => {
  localStorage.clear();
  builtPage();
  delete (window as { veridexHost?: unknown }).veridexHost;
});

describe("the early welcome", () => {
  it.each([
    ["no language noted", null, "Welcome", "en"],
    ["Marathi noted", "mr", "पहिले", "mr"],
  ])("shows the built welcome with %s", async (_label, hint, text, lang) => {
    if (hint) localStorage.setItem(LANGUAGE_HINT_KEY, hint);
    localStorage.setItem("vx-desktop-appearance", "dark");
    const { showEarlyWelcome } = await freshModule();
    expect(showEarlyWelcome()).toBe(true);
    const root = document.getElementById("root")!;
    expect(root.querySelector("#vx-splash")).toBeNull();
    expect(root.textContent).toContain(text);
    expect(document.documentElement.lang).toBe(lang);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });

  it.each([
    ["inside a host that carries a service", () => inHost(SERVICE)],
    ["inside a host that does not answer", () => inHost(Promise.reject(new Error("no host")))],
    [
      "on a page built without it",
      () => {
        document.querySelectorAll("template").forEach((t) => t.remove());
      },
    ],
  ])("leaves the splash %s", async (_label, arrange) => {
    arrange();
    const { showEarlyWelcome } = await freshModule();
    expect(showEarlyWelcome()).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(document.getElementById("vx-splash")).not.toBeNull();
  });

  it("inside a host without a service shows the built welcome once the host has said so", async () => {
    inHost({ ...SERVICE, apiBaseUrl: null, publishableKey: null, clerkFrontendApi: null });
    const { showEarlyWelcome } = await freshModule();
    expect(showEarlyWelcome()).toBe(false);
    expect(document.getElementById("vx-splash")).not.toBeNull();
    await vi.waitFor(() => expect(document.querySelector("[data-early-welcome]")).not.toBeNull());
    expect(document.getElementById("root")!.textContent).toContain("Welcome");
  });

  it("hands over the clicks it took, in order, with its markup back as built", async () => {
    const { showEarlyWelcome, handOverEarlyWelcome, replayEarlyWelcome } = await freshModule();
    showEarlyWelcome();
    const control = (id: string) =>
      document.querySelector<HTMLButtonElement>(`[data-testid="${id}"]`)!;
    control("second").click();
    control("first").click();
    expect(control("first").getAttribute("aria-busy")).toBe("true");
    expect(control("second").getAttribute("aria-busy")).toBe("true");

    const handover = handOverEarlyWelcome()!;
    expect(handover.clicks).toEqual(["second", "first"]);
    expect(control("first").getAttribute("aria-busy")).toBe("false");
    expect(control("second").hasAttribute("aria-busy")).toBe(false);
    // From here the app hears clicks itself: nothing more is kept, and a second hand-over has none.
    control("first").click();
    expect(handOverEarlyWelcome()).toBeNull();

    const clicked: string[] = [];
    appDraws(clicked);
    await replayEarlyWelcome(handover);
    expect(clicked).toEqual(["second", "first"]);
  });

  it.each([
    ["takes the same elements over", false, "second"],
    ["draws afresh", true, "second"],
  ])("keeps focus where it was when the app %s", async (_label, afresh, focused) => {
    const { showEarlyWelcome, handOverEarlyWelcome, replayEarlyWelcome } = await freshModule();
    showEarlyWelcome();
    document.querySelector<HTMLButtonElement>('[data-testid="second"]')!.focus();
    const handover = handOverEarlyWelcome()!;
    if (afresh) appDraws([]);
    await replayEarlyWelcome(handover);
    expect(document.activeElement?.getAttribute("data-testid")).toBe(focused);
    expect(document.querySelector("[data-early-welcome]")).toBeNull();
  });
});
