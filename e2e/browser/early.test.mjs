import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { accessibilityViolations, byTestId, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The page is built with the welcome; these flows hold the entry script back to show that the
// welcome is there and answers before the app has arrived.
let site;
let browser;

before(async () => {
  site = await startStaticServer(undefined, { hostPolicy: true });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

/** Holds the entry script until the returned function is called. */
async function holdEntry(context) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await context.route(/\/assets\/index-[^/]+\.js$/, async (route) => {
    await released;
    await route.continue();
  });
  return async () => {
    release();
    await context.unrouteAll({ behavior: "wait" });
  };
}

test("a persona chosen on the built welcome, before the app has arrived, opens the frame", { timeout: 45000 }, async () => {
  const release = await holdEntry(browser.context);
  const { page, errors } = await openApp(browser.context, site.url, { waitUntil: "commit" });
  try {
    const student = byTestId(page, "demo-persona-student");
    await page.locator("[data-early-welcome]").waitFor({ timeout: 10000 });
    assert.equal(await student.isEnabled(), true);
    assert.deepEqual(await accessibilityViolations(page), []);
    await student.click();
    assert.equal(await student.getAttribute("aria-busy"), "true");
    await release();
    await byTestId(page, "sidebar").waitFor({ timeout: 20000 });
    assert.equal(await page.locator("[data-early-welcome]").count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test("the built welcome speaks the language last chosen on this computer", { timeout: 45000 }, async () => {
  const context = browser.context;
  const release = await holdEntry(context);
  const page = await context.newPage();
  await page.addInitScript(() => localStorage.setItem("vx-desktop-language", "mr"));
  await page.goto(site.url, { waitUntil: "commit" });
  try {
    await page.locator("[data-early-welcome]").waitFor({ timeout: 10000 });
    assert.equal(await page.evaluate(() => document.documentElement.lang), "mr");
    const title = await page.locator("h1").textContent();
    assert.match(title ?? "", /स्वागत/);
    // Switching language on it is done again once the app is here.
    await byTestId(page, "welcome-language-en").click();
    await release();
    await page.locator("h1", { hasText: "Welcome to Veridex" }).waitFor({ timeout: 20000 });
    assert.equal(await page.locator("[data-early-welcome]").count(), 0);
  } finally {
    await page.close();
  }
});
