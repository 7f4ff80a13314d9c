// The store listing's screenshots: the welcome and the home of each role, at the window's default
// size. Each run saves them under e2e/.out/browser/screenshots; to refresh the committed ones:
//   VERIDEX_SCREENSHOTS_DIR=packaging/screenshots node --test e2e/browser/screenshots.test.mjs
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import {
  byTestId,
  choosePersona,
  launchBrowser,
  openApp,
  repoRoot,
  signOut,
  startStaticServer,
} from "./harness.mjs";

const outDir = resolve(
  repoRoot,
  process.env.VERIDEX_SCREENSHOTS_DIR ?? "e2e/.out/browser/screenshots",
);
// The window's default size (host/platform/window_shell.h); the listing names it too.
const WIDTH = 1280;
const HEIGHT = 800;

const SHOTS = [
  { name: "student-home", persona: "student", screen: "student-home" },
  { name: "teacher-home", persona: "teacher", screen: "teacher-home" },
  { name: "admin-home", persona: "school_admin", screen: "admin-home" },
];

let site;
let browser;
let app;

before(async () => {
  await mkdir(outDir, { recursive: true });
  site = await startStaticServer();
  browser = await launchBrowser();
  app = await openApp(browser.context, site.url);
  await app.page.setViewportSize({ width: WIDTH, height: HEIGHT });
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
});

after(async () => {
  await browser?.close();
  await site?.close();
  assert.deepEqual(app?.errors ?? [], [], "the page reported errors");
});

// PNG width and height from the IHDR chunk.
function pngSize(png) {
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

async function save(page, name) {
  // Fonts and images settled, no caret or running transition in the picture.
  await page.evaluate(() => document.fonts.ready);
  const png = await page.screenshot({ animations: "disabled", caret: "hide" });
  assert.deepEqual(pngSize(png), { width: WIDTH, height: HEIGHT });
  await writeFile(join(outDir, `${name}.png`), png);
}

test("the welcome screen is pictured", { timeout: 30000 }, async () => {
  await save(app.page, "welcome");
});

for (const shot of SHOTS) {
  test(`the ${shot.persona} home is pictured`, { timeout: 45000 }, async () => {
    await choosePersona(app.page, shot.persona);
    await byTestId(app.page, shot.screen).waitFor({ timeout: 15000 });
    // Cards load their data after the screen shows; wait for the loaders to finish.
    await app.page.waitForFunction(
      () => document.querySelector('[aria-busy="true"]') === null,
      undefined,
      { timeout: 15000 },
    );
    await save(app.page, shot.name);
    await signOut(app.page);
  });
}
