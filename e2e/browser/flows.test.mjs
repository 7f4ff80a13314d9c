import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { assertAccessible, byTestId, choosePersona, launchBrowser, openApp, signOut, startStaticServer } from "./harness.mjs";

// The destinations each persona's sidebar offers, in display order: the entries without a group
// first, then group by group (the sample teacher may author content).
const SIDEBAR = {
  student: ["home", "practice", "tests", "results", "practicals", "journal", "videos", "bookmarks", "notifications", "settings"],
  teacher: ["home", "announce", "practicals", "heatmap", "tests", "papers", "questions", "library", "gallery", "notifications", "settings"],
  school_admin: [
    "home", "announce", "people", "classes", "roster", "consent", "assessments", "reports", "gallery",
    "years", "privacy", "schoolProfile", "schoolSettings", "notifications", "settings",
  ],
};

const DEVANAGARI_DIGIT = /[\u0966-\u096f]/;
const DEVANAGARI = /[\u0900-\u097f]/;

let site;
let browser;
let app;

before(async () => {
  site = await startStaticServer();
});
after(() => site?.close());

beforeEach(async () => {
  browser = await launchBrowser();
  app = await openApp(browser.context, site.url);
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  assert.deepEqual(errors, [], "the page reported errors");
});

// Collapsed sidebar groups may hide their entries; open every one before reading the list.
async function expandSidebar(page) {
  for (const group of await page.locator('[data-testid^="nav-group-"]').all()) {
    const tag = await group.evaluate((el) => el.tagName.toLowerCase());
    if (tag === "details") {
      await group.evaluate((el) => {
        el.open = true;
      });
    } else if ((await group.getAttribute("aria-expanded")) === "false") {
      await group.click();
    } else {
      const toggle = group.locator("[aria-expanded=false]").first();
      if (await toggle.count()) await toggle.click();
    }
  }
}

async function sidebarEntries(page) {
  await expandSidebar(page);
  const ids = await byTestId(page, "sidebar")
    .locator('[data-testid^="nav-"]')
    .evaluateAll((els) => els.map((el) => el.getAttribute("data-testid")));
  return ids
    .filter((id) => !id.startsWith("nav-group-") && id !== "nav-help" && id !== "nav-shortcuts")
    .map((id) => id.slice("nav-".length));
}

// "Mod" is Command where the app believes it runs on a Mac, Control elsewhere; the palette
// button shows which.
async function modKey(page) {
  const label = await byTestId(page, "palette-trigger").innerText();
  return label.includes("⌘") ? "Meta" : "Control";
}

async function isCurrent(page, id) {
  const value = await byTestId(page, `nav-${id}`).getAttribute("aria-current");
  return value !== null && value !== "false";
}

async function waitCurrent(page, id) {
  await page.waitForFunction(
    (testId) => {
      const el = document.querySelector(`[data-testid="${testId}"]`);
      const v = el?.getAttribute("aria-current");
      return v !== null && v !== undefined && v !== "false";
    },
    `nav-${id}`,
    { timeout: 5000 },
  );
}

describe("demo workspace in Chromium", () => {
  test("the welcome screen offers the three personas and marks the demo", { timeout: 60000 }, async () => {
    const { page } = app;
    for (const persona of ["student", "teacher", "school_admin"]) {
      assert.ok(await byTestId(page, `demo-persona-${persona}`).isEnabled(), persona);
    }
    assert.ok(await byTestId(page, "demo-mark").first().isVisible());
    const art = await page.waitForFunction(() => {
      const img = document.querySelector('[data-testid="welcome"] img[src^="/brand/"]');
      return img?.complete ? img.naturalWidth : false;
    });
    assert.ok((await art.jsonValue()) > 0, "the welcome illustration loads");
    await assertAccessible(page, "the welcome screen");

    const student = byTestId(page, "demo-persona-student");
    const english = await student.innerText();
    await byTestId(page, "welcome-language-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    assert.notEqual(await student.innerText(), english);
    assert.doesNotMatch(await page.locator("body").innerText(), DEVANAGARI_DIGIT);
    await assertAccessible(page, "the welcome screen in Marathi");

    await byTestId(page, "welcome-invite-open").click();
    await byTestId(page, "welcome-invite").waitFor();
    await assertAccessible(page, "the invite explainer in Marathi");
    await byTestId(page, "welcome-invite-back").click();
    await byTestId(page, "welcome-language-en").click();
    await page.waitForFunction(() => document.documentElement.lang === "en");
    assert.equal(await student.innerText(), english);
  });

  test("the welcome screen and every frame pass the accessibility check in the dark theme", { timeout: 180000 }, async () => {
    const { page } = app;
    await page.evaluate(() => localStorage.setItem("vx-desktop-appearance", "dark"));
    await page.reload();
    await byTestId(page, "welcome").waitFor({ timeout: 15000 });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    for (const language of ["en", "mr"]) {
      await byTestId(page, `welcome-language-${language}`).click();
      await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
      await assertAccessible(page, `the dark welcome screen (${language})`);
    }
    await byTestId(page, "welcome-language-en").click();
    for (const persona of Object.keys(SIDEBAR)) {
      await choosePersona(page, persona);
      await assertAccessible(page, `the dark ${persona} frame`);
      await signOut(page);
    }
  });

  test("each persona in turn reaches its own frame with its sidebar", { timeout: 120000 }, async () => {
    const { page } = app;
    for (const [persona, expected] of Object.entries(SIDEBAR)) {
      await choosePersona(page, persona);
      assert.deepEqual(await sidebarEntries(page), expected, `sidebar of ${persona}`);
      assert.ok(await byTestId(page, "demo-mark").first().isVisible(), `demo mark for ${persona}`);
      await assertAccessible(page, `the ${persona} frame`);
      await signOut(page);
    }
  });

  test("switches to Marathi and back: texts change, digits stay Latin", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "student");
    const home = byTestId(page, "nav-home");
    const english = await home.innerText();
    await byTestId(page, "appbar-lang-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    const marathi = await home.innerText();
    assert.notEqual(marathi, english);
    assert.match(marathi, DEVANAGARI);
    // The sample student has unread notifications; the badge counts them in Latin digits.
    const badge = byTestId(page, "appbar-unread");
    if (await badge.count()) assert.match(await badge.innerText(), /^[0-9]+\+?$/);
    assert.doesNotMatch(await page.locator("body").innerText(), DEVANAGARI_DIGIT);
    await assertAccessible(page, "the student frame in Marathi");

    await byTestId(page, "appbar-lang-en").click();
    await page.waitForFunction(() => document.documentElement.lang === "en");
    assert.equal(await home.innerText(), english);
  });

  test("the command palette finds and runs a command", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "teacher");
    const mod = await modKey(page);
    await page.keyboard.press(`${mod}+k`);
    const palette = byTestId(page, "command-palette");
    await palette.waitFor();
    await assertAccessible(page, "the command palette");
    await palette.locator("input").fill("notif");
    assert.ok(await byTestId(page, "cmd-notifications").isVisible());
    assert.equal(await byTestId(page, "cmd-settings").count(), 0);
    await page.keyboard.press("Enter");
    await palette.waitFor({ state: "detached" });
    await waitCurrent(page, "notifications");
  });

  test("keyboard shortcuts move between destinations and open the shortcut list", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "student");
    const mod = await modKey(page);
    assert.ok(await isCurrent(page, "home"));
    await page.keyboard.press(`${mod}+2`);
    await waitCurrent(page, "results");
    await page.keyboard.press("?");
    const help = byTestId(page, "shortcuts-help");
    await help.waitFor();
    await assertAccessible(page, "the shortcuts dialog");
    await page.keyboard.press("Escape");
    await help.waitFor({ state: "detached" });
  });

  test("going offline shows the banner and coming back hides it", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "school_admin");
    const banner = byTestId(page, "offline-banner");
    assert.equal(await banner.count(), 0);
    await browser.context.setOffline(true);
    await banner.waitFor();
    await assertAccessible(page, "the frame while offline");
    await browser.context.setOffline(false);
    await banner.waitFor({ state: "detached" });
  });

  test("signing out returns to the welcome screen with the store emptied", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "student");
    await byTestId(page, "appbar-lang-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    assert.ok((await page.evaluate(() => window.__veridexDemo.storeKeys())).length > 0, "the session stored something");
    await signOut(page);
    assert.deepEqual(await page.evaluate(() => window.__veridexDemo.storeKeys()), []);
    assert.equal(await page.evaluate(() => window.__veridexDemo.persona()), null);
    const kept = await page.evaluate(() =>
      [...Object.keys(localStorage), ...Object.keys(sessionStorage)].filter((k) => k.startsWith("vx.")),
    );
    assert.deepEqual(kept, []);
    // A user-started sign-out keeps nothing, the language included.
    assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
    await assertAccessible(page, "the welcome screen after sign-out");
  });
});
