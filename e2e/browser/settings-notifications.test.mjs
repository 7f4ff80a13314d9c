import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { inflateSync } from "node:zlib";
import { assertAccessible, byTestId, choosePersona, launchBrowser, openApp, signOut, startStaticServer } from "./harness.mjs";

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

// The colour of one screen pixel, read from a 1x1 PNG screenshot (8-bit RGB or RGBA, one row).
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, animations: "disabled" });
  const chunks = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString("ascii", at + 4, at + 8);
    if (type === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const row = inflateSync(Buffer.concat(chunks));
  return [row[1], row[2], row[3]];
}

// A spot of the content area's canvas: its lower left corner, away from cards and the toast.
async function canvasSpot(page) {
  const box = await page.locator("#vx-frame-content").boundingBox();
  return { x: Math.round(box.x + 4), y: Math.round(box.y + box.height - 4) };
}

const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

async function waitTheme(page, value) {
  await page.waitForFunction((v) => document.documentElement.getAttribute("data-theme") === v, value, {
    timeout: 5000,
  });
  // Transitions are off for two frames around a switch; wait until the new colours are painted.
  await page.waitForFunction(() => !document.documentElement.hasAttribute("data-theme-switching"), null, {
    timeout: 5000,
  });
}

async function unreadBadge(page) {
  const badge = byTestId(page, "appbar-unread");
  return (await badge.count()) ? Number(await badge.innerText()) : 0;
}

describe("settings and notifications in Chromium", () => {
  test("choosing Dark repaints the canvas, and Light brings it back", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "student");
    await byTestId(page, "nav-settings").click();
    await byTestId(page, "settings").waitFor();
    await assertAccessible(page, "the settings screen");

    await byTestId(page, "appearance-light").check();
    await waitTheme(page, "light");
    const spot = await canvasSpot(page);
    const light = await pixelAt(page, spot.x, spot.y);

    await byTestId(page, "appearance-dark").check();
    await waitTheme(page, "dark");
    const dark = await pixelAt(page, spot.x, spot.y);
    assert.notDeepEqual(dark, light);
    assert.ok(dark.reduce((a, b) => a + b) < light.reduce((a, b) => a + b), `dark ${dark} is not darker than ${light}`);
    await byTestId(page, "settings-saved").waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("vx-desktop-appearance")), "dark");
    await assertAccessible(page, "the settings screen in the dark theme");

    await byTestId(page, "appearance-light").check();
    await waitTheme(page, "light");
    assert.deepEqual(await pixelAt(page, spot.x, spot.y), light);
  });

  test("Match system follows the emulated colour scheme until Light is chosen", { timeout: 60000 }, async () => {
    const { page } = app;
    await page.emulateMedia({ colorScheme: "dark" });
    await choosePersona(page, "teacher");
    await byTestId(page, "nav-settings").click();
    await byTestId(page, "appearance-system").check();
    await waitTheme(page, "dark");
    await page.emulateMedia({ colorScheme: "light" });
    await waitTheme(page, "light");
    await page.emulateMedia({ colorScheme: "dark" });
    await waitTheme(page, "dark");

    await byTestId(page, "appearance-light").check();
    await waitTheme(page, "light");
    await page.emulateMedia({ colorScheme: "light" });
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForTimeout(100);
    assert.equal(await theme(page), "light");
  });

  test("a teacher's Marathi announcement reaches the student, and marking it read lowers the bell", { timeout: 120000 }, async () => {
    const { page } = app;
    await choosePersona(page, "teacher");
    await byTestId(page, "nav-announce").click();
    await byTestId(page, "announce-class").selectOption("cls_11a");
    await byTestId(page, "announcement-list").waitFor();
    await byTestId(page, "announce-en").fill("Bring your journals on Monday.");
    await byTestId(page, "announce-tab-mr").click();
    await byTestId(page, "announce-mr").fill("सोमवारी तुमच्या वह्या आणा.");
    assert.equal(await byTestId(page, "announce-preview-text").getAttribute("lang"), "mr");
    await assertAccessible(page, "the announcements screen");
    await byTestId(page, "announce-post").click();
    await byTestId(page, "announce-posted").waitFor();
    assert.equal(await byTestId(page, "announce-mr").inputValue(), "");
    await signOut(page);

    await choosePersona(page, "student");
    await page.waitForFunction(() => document.querySelector('[data-testid="appbar-unread"]') !== null, null, {
      timeout: 10000,
    });
    const before = await unreadBadge(page);
    await byTestId(page, "appbar-lang-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    await byTestId(page, "appbar-notifications").click();
    await byTestId(page, "notifications").waitFor();
    const entry = page.locator('[data-testid^="notification-"][data-read="false"]', {
      hasText: "सोमवारी तुमच्या वह्या आणा.",
    });
    await entry.waitFor();
    assert.match(await entry.innerText(), /XI-A: सोमवारी तुमच्या वह्या आणा\./);
    await assertAccessible(page, "the notifications screen in Marathi");

    await entry.locator('[data-testid$="-mark"]').click();
    await page.waitForFunction(
      (count) => {
        const badge = document.querySelector('[data-testid="appbar-unread"]');
        return (badge ? Number(badge.textContent) : 0) === count;
      },
      before - 1,
      { timeout: 10000 },
    );
  });

  test("help keeps pilot feedback notes on this device", { timeout: 60000 }, async () => {
    const { page } = app;
    await choosePersona(page, "school_admin");
    await byTestId(page, "nav-help").click();
    await byTestId(page, "help").waitFor();
    await byTestId(page, "feedback-text").fill("The roster import was clear.");
    await byTestId(page, "feedback-save").click();
    await byTestId(page, "feedback-list").waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("vx.feedback.notes.v1")));
    assert.equal(stored.length, 1);
    assert.equal(stored[0].text, "The roster import was clear.");
    await assertAccessible(page, "the help screen");
  });
});
