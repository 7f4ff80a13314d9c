import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { accessibilityViolations, byTestId, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

let site;
let browser;

before(async () => {
  site = await startStaticServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

test("the built page loads outside the host and shows the splash or the welcome screen", { timeout: 30000 }, async () => {
  const { page, errors } = await openApp(browser.context, site.url);
  await page.locator('#vx-splash, [data-testid="welcome"]').first().waitFor({ state: "visible", timeout: 10000 });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.vxScript ?? "loaded"), "loaded");
  if (await byTestId(page, "welcome").isVisible()) {
    assert.deepEqual(await accessibilityViolations(page), []);
  }
  assert.deepEqual(errors, []);
});
