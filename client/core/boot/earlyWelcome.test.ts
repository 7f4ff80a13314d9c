import { LANGUAGE_HINT_KEY } from "../i18n/languageHint";

type Early = typeof import("./earlyWelcome");

// Each case starts from a page as built: the splash in the root, a welcome template per language.
function builtPage() {
  document.documentElement.removeAttribute("data-theme");
  document.body.innerHTML = `
    <div id="root"><div id="vx-splash"></div></div>
    <template id="vx-welcome-en"><main><button data-testid="first">First</button><button data-testid="second">Second</button><p>Welcome</p></main></template>
    <template id="vx-welcome-mr"><main><button data-testid="first">पहिले</button></main></template>`;
}

async function freshModule(): Promise<Early> {
  vi.resetModules();
  return import("./earlyWelcome");
}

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
    [
      "inside the host",
      () => {
        (window as { veridexHost?: unknown }).veridexHost = { invoke: () => Promise.resolve() };
      },
    ],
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
    expect(document.getElementById("vx-splash")).not.toBeNull();
  });

  it("makes the clicks it took again on the app's welcome, in order, once", async () => {
    const { showEarlyWelcome, replayEarlyWelcome } = await freshModule();
    showEarlyWelcome();
    const early = (id: string) =>
      document.querySelector<HTMLButtonElement>(`[data-testid="${id}"]`)!;
    early("second").click();
    early("first").click();
    expect(early("second").getAttribute("aria-busy")).toBe("true");

    const clicked: string[] = [];
    appDraws(clicked);
    await replayEarlyWelcome();
    expect(clicked).toEqual(["second", "first"]);

    // The app's own clicks are its own: nothing is taken or made again after the hand-over.
    document.querySelector<HTMLButtonElement>('[data-testid="first"]')!.click();
    await replayEarlyWelcome();
    expect(clicked).toEqual(["second", "first", "first"]);
  });

  it("gives focus back to the control that had it", async () => {
    const { showEarlyWelcome, replayEarlyWelcome } = await freshModule();
    showEarlyWelcome();
    document.querySelector<HTMLButtonElement>('[data-testid="second"]')!.focus();
    appDraws([]);
    await replayEarlyWelcome();
    expect(document.activeElement?.getAttribute("data-testid")).toBe("second");
  });
});
