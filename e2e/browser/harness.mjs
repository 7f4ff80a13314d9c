// Shared pieces of the browser end-to-end tests: the built client on a loopback static server,
// Debian's Chromium driven by playwright-core, and the accessibility check.
import { deepEqual } from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { mkdtemp, readFile, rm, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { after, afterEach, before, beforeEach } from "node:test";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
export const repoRoot = resolve(here, "../..");
export const clientDir = join(repoRoot, "client");
export const distDir = join(clientDir, "dist");
export const chromiumPath = process.env.VERIDEX_CHROMIUM ?? "/usr/bin/chromium";

// The client's own dependencies serve the tests; nothing is installed for them separately.
const clientRequire = createRequire(join(clientDir, "package.json"));
const { chromium } = clientRequire("playwright-core");
const axeSource = await readFile(
  clientRequire.resolve("axe-core/axe.min.js"),
  "utf8",
);

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

export const brandDir = join(repoRoot, "brand");

// The host's content policy for a page (host/startup/content_policy.cpp), without the hashes of
// the scripts the host itself injects.
export function hostContentPolicy(nonce) {
  return (
    "default-src 'self'; script-src 'self'; " +
    `style-src 'self' 'unsafe-inline' 'nonce-${nonce}'; ` +
    "img-src 'self' data: blob:; font-src 'self'; media-src 'self'; connect-src 'none'; " +
    "frame-src https://www.youtube-nocookie.com https://player.vimeo.com; " +
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"
  );
}

// Serves the built client the way a plain web server would (the page then runs outside the
// host, in demo mode). Only files under dist, and the artwork under /brand/ as the host packs
// it, are served; anything else is 404. With `hostPolicy`, pages carry the host's content
// policy, so what the policy forbids fails here as it does in the app.
export async function startStaticServer(
  root = distDir,
  { hostPolicy = false } = {},
) {
  const distBase = resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url ?? "/", "http://127.0.0.1");
      let path = decodeURIComponent(url.pathname);
      if (path.endsWith("/")) path += "index.html";
      const artwork = path.startsWith("/brand/");
      const base = artwork ? brandDir : distBase;
      const file = normalize(
        join(base, artwork ? path.slice("/brand".length) : path),
      );
      if (file !== base && !file.startsWith(base + sep))
        throw new Error("outside");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      let body = await readFile(file);
      const headers = {};
      if (extname(file) === ".html") {
        // The host fills in a fresh nonce per page; do the same so the page is what ships.
        const nonce = randomBytes(16).toString("base64");
        body = Buffer.from(
          body.toString("utf8").replaceAll("__VX_NONCE__", nonce),
        );
        if (hostPolicy)
          headers["Content-Security-Policy"] = hostContentPolicy(nonce);
      }
      res.writeHead(200, {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-store",
        "Content-Length": body.length,
        ...headers,
      });
      res.end(body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
    }
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", ok);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise((ok) => {
        server.closeAllConnections();
        server.close(ok);
      }),
  };
}

export const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// A fresh profile each time: no storage, cache or preference survives from one flow to the next.
// playwright adds --headless itself and passes the profile as --user-data-dir.
export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), "vx-e2e-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    viewport: { width: 1280, height: 800 },
    locale: "en-IN",
    timezoneId: "Asia/Kolkata",
  });
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// One page of the app with its script errors collected, so a flow can fail on any of them.
// `waitUntil` as for page.goto: "commit" when a script is held back on purpose.
export async function openApp(context, url, { waitUntil = "load" } = {}) {
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    // Failed loads are reported with their address below; the console line carries none.
    if (
      message.type() === "error" &&
      !message.text().startsWith("Failed to load resource")
    )
      errors.push(message.text());
  });
  page.on("response", (response) => {
    // Browsers ask for a favicon on their own; the app ships none.
    if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) {
      errors.push(`${response.status()} ${response.url()}`);
    }
  });
  await page.goto(url, { waitUntil });
  return { page, errors };
}

/**
 * The app for one test file at its welcome screen: a static server and a browser started before
 * the file's tests and closed after them, when the page must have reported no error.
 */
export function appPerFile() {
  const app = { page: undefined, errors: [] };
  let site;
  let browser;
  before(async () => {
    site = await startStaticServer();
    browser = await launchBrowser();
    Object.assign(app, await openApp(browser.context, site.url));
    await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
  });
  after(async () => {
    await browser?.close();
    await site?.close();
    deepEqual(app.errors, [], "the page reported errors");
  });
  return app;
}

/**
 * A fresh browser at the welcome screen for each test of the file, over one static server; each
 * test must leave the page without an error.
 */
export function appPerTest() {
  const app = { page: undefined, errors: [] };
  let site;
  let browser;
  before(async () => {
    site = await startStaticServer();
  });
  after(() => site?.close());
  beforeEach(async () => {
    browser = await launchBrowser();
    Object.assign(app, await openApp(browser.context, site.url));
    await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
  });
  afterEach(async () => {
    const errors = app.errors;
    await browser?.close();
    deepEqual(errors, [], "the page reported errors");
  });
  return app;
}

export const byTestId = (page, id) => page.locator(`[data-testid="${id}"]`);

const BLOCKING = new Set(["serious", "critical"]);

// Runs axe-core on the whole page and answers the serious and critical violations, one line
// each, so a failing assertion names the rule and the elements.
export async function accessibilityViolations(page) {
  const loaded = await page.evaluate(() => typeof window.axe !== "undefined");
  if (!loaded) await page.evaluate(axeSource);
  // A control caught mid-transition (a toggled button's background) has colours it never rests in.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter(
          (a) =>
            a.playState === "running" &&
            a.effect?.getComputedTiming().endTime !== Infinity,
        )
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      resultTypes: ["violations"],
    });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.slice(0, 5).map((n) => n.target.join(" ")),
    }));
  });
  return violations
    .filter((v) => BLOCKING.has(v.impact))
    .map((v) => `${v.impact} ${v.id}: ${v.help} [${v.targets.join(", ")}]`);
}

// Steps several flows share.
export async function assertAccessible(page, where) {
  deepEqual(
    await accessibilityViolations(page),
    [],
    `accessibility violations on ${where}`,
  );
}

export async function choosePersona(page, persona) {
  await byTestId(page, `demo-persona-${persona}`).click();
  await byTestId(page, "sidebar").waitFor({ timeout: 15000 });
}

export async function signOut(page) {
  await byTestId(page, "account-menu").locator("button").first().click();
  await byTestId(page, "menu-signOut").click();
  await byTestId(page, "welcome").waitFor({ timeout: 15000 });
}

/** As the school admin: makes a new section of XI and opens its roster import. */
export async function openNewSectionRoster(page, name) {
  await go(page, "classes", "admin-classes");
  await byTestId(page, "class-name").fill(name);
  await byTestId(page, "class-create").click();
  await page.getByText(`${name} created`).waitFor();
  await byTestId(page, "classes-11")
    .locator("li", { hasText: name })
    .getByRole("button", { name: /Open roster/ })
    .click();
  await byTestId(page, "roster-import").waitFor();
}

export async function switchTo(page, persona) {
  await signOut(page);
  await choosePersona(page, persona);
}

/**
 * As the teacher: sets a class test of `paper` for XI-A that opens now with solutions not held,
 * publishes it, lets the opening pass, and answers its assignment id.
 */
export async function publishClassTestNow(page, { paper, title, recipient }) {
  await go(page, "tests", "teacher-tests");
  await byTestId(page, "pick-paper").selectOption({ label: paper });
  await byTestId(page, "test-title").fill(title);
  await byTestId(page, "test-next").click();
  await byTestId(page, "pick-class").selectOption("cls_11a");
  await byTestId(page, `recipient-${recipient}`).waitFor();
  await byTestId(page, "test-next").click();
  await byTestId(page, "opens-now").check();
  // Held solutions would keep the feedback back until the test closes.
  await byTestId(page, "test-held").uncheck();
  await byTestId(page, "create-test").click();
  await shows(page, "tests-notice", "Draft class test created");
  const row = page
    .locator('[data-testid^="assignment-"]')
    .filter({ hasText: title });
  const assignmentId = (await row.getAttribute("data-testid")).slice(
    "assignment-".length,
  );
  await byTestId(page, `publish-${assignmentId}`).click();
  await byTestId(page, "publish-test-confirm-confirm").click();
  await shows(page, "tests-notice", "Test published");
  await page.evaluate(() => window.__veridexDemo.advanceClock(120000));
  return assignmentId;
}

// Opens a sidebar entry, unfolding its group first when the group is closed, and waits for its screen.
export async function go(page, nav, screen) {
  const entry = byTestId(page, `nav-${nav}`);
  if (!(await entry.isVisible())) {
    await page
      .locator('[data-testid^="nav-group-"]')
      .filter({ has: entry })
      .locator("button")
      .first()
      .click();
  }
  await entry.click();
  await byTestId(page, screen).waitFor({ timeout: 15000 });
}

export async function setLanguage(page, lang) {
  await byTestId(page, `appbar-lang-${lang}`).click();
  await page.waitForFunction(
    (want) => document.documentElement.lang === want,
    lang,
  );
}

// Every new screen passes the accessibility check in English and in Marathi; the page is left in
// English. Without a test id the check runs on what shows.
export async function accessibleInBoth(page, testId, where) {
  if (testId) await byTestId(page, testId).waitFor({ timeout: 15000 });
  await assertAccessible(page, where);
  await setLanguage(page, "mr");
  if (testId) await byTestId(page, testId).waitFor();
  await assertAccessible(page, `${where} in Marathi`);
  await setLanguage(page, "en");
}

// Waits until the element with the test id shows the text.
export const shows = (page, testId, text) =>
  page.waitForFunction(
    ([id, wanted]) =>
      document
        .querySelector(`[data-testid="${id}"]`)
        ?.textContent?.includes(wanted),
    [testId, text],
    { timeout: 15000 },
  );
