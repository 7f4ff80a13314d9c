import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { assertAccessible, byTestId, choosePersona, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The client core in Chromium at the lab computers' 1280×800: the frame fits the window with
// the offline banner showing, dialogs are the browser's own modal ones, and the lazily loaded
// parts of the app arrive as files of their own.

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

/** Whether the element lies wholly inside the 1280×800 window. */
async function onScreen(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, "the element is laid out");
  return box.y >= 0 && box.x >= 0 && box.y + box.height <= 800 && box.x + box.width <= 1280;
}

describe("the client core in Chromium", () => {
  test("with the offline banner the frame still fits 1280×800, the player's Submit included", async () => {
    const { page } = app;
    await choosePersona(page, "student");
    // A test is started while the school server can be reached; the connection drops during it.
    await byTestId(page, "nav-tests").click();
    await byTestId(page, "tests-list").waitFor({ timeout: 10000 });
    await browser.context.setOffline(true);
    await byTestId(page, "offline-banner").waitFor();
    for (const id of ["account-menu", "nav-help", "appbar"]) {
      assert.ok(await onScreen(byTestId(page, id)), `${id} is on screen under the banner`);
    }
    const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
    assert.equal(scrolls, false, "the window itself never scrolls the frame away");
    await assertAccessible(page, "the frame offline (English)");
    await byTestId(page, "appbar-lang-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    await assertAccessible(page, "the frame offline (Marathi)");
    await byTestId(page, "appbar-lang-en").click();

    await browser.context.setOffline(false);
    await page.waitForFunction(() => !document.querySelector('[data-testid="offline-banner"]'));
    await byTestId(page, "test-asg_ct1").getByRole("button").click();
    await byTestId(page, "test-details").locator(".vx-button--primary").click();
    await byTestId(page, "question-0").waitFor({ timeout: 15000 });
    await browser.context.setOffline(true);
    await byTestId(page, "offline-banner").waitFor();
    assert.ok(await onScreen(byTestId(page, "offline-banner")), "the banner is on screen");
    assert.ok(await onScreen(byTestId(page, "submit-exam")), "Submit is on screen under the banner");
    await browser.context.setOffline(false);
  });

  test("dialogs are modal: focus stays inside, Escape closes, focus returns", async () => {
    const { page } = app;
    await choosePersona(page, "teacher");
    const trigger = byTestId(page, "palette-trigger");
    await trigger.click();
    const palette = byTestId(page, "command-palette");
    await palette.waitFor();
    assert.equal(await palette.evaluate((dialog) => dialog.matches(":modal")), true, "shown with showModal()");
    for (let i = 0; i < 4; i += 1) await page.keyboard.press("Tab");
    assert.equal(await palette.evaluate((dialog) => dialog.contains(document.activeElement)), true);
    // Shortcuts of the frame do nothing underneath a modal dialog.
    await page.keyboard.press("Control+2");
    assert.equal(await page.locator('[data-testid="nav-tests"][aria-current="page"]').count(), 0);
    await page.keyboard.press("Escape");
    await palette.waitFor({ state: "detached" });
    assert.equal(await trigger.evaluate((button) => button === document.activeElement), true);
    // Outside the host on Linux the command key is Control, and it shows as such.
    assert.match(await trigger.innerText(), /Ctrl\+K/);
  });

  test("the teaching screens and the demo arrive as chunks of their own, after the entry", async () => {
    const { page } = app;
    const scripts = [];
    page.on("request", (request) => {
      if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
    });
    await choosePersona(page, "teacher");
    await page.waitForFunction(() => !document.querySelector('[data-testid="screen-loading"]'));
    assert.ok(
      scripts.some((path) => /^\/assets\/teaching-[\w-]+\.js$/.test(path)),
      `the teaching chunk is fetched on first use (${scripts.join(", ")})`,
    );
    const entry = await page.evaluate(() => document.querySelector('script[type="module"]').getAttribute("src"));
    const initial = await (await fetch(new URL(entry, site.url))).text();
    assert.doesNotMatch(initial, /sch_demo/, "the entry carries no demo data");
  });
});
