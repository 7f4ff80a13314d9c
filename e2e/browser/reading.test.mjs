import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { accessibilityViolations, byTestId, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The sample student's open class test.
const OPEN_TEST = "asg_ct1";
const READING_KEY = "vx.reading.v1";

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
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  assert.deepEqual(errors, [], "the page reported errors");
});

// The demo keeps nothing across a reload, so every visit signs in again and starts the test afresh.
async function openPlayerAsStudent(page) {
  await byTestId(page, "welcome").waitFor({ timeout: 15000 });
  await byTestId(page, "demo-persona-student").click();
  await byTestId(page, "sidebar").waitFor({ timeout: 15000 });
  await byTestId(page, "nav-tests").click();
  await byTestId(page, "tests-list").waitFor({ timeout: 10000 });
  await byTestId(page, `test-${OPEN_TEST}`).getByRole("button").click();
  const details = byTestId(page, "test-details");
  await details.waitFor();
  await details.locator(".vx-button--primary").click();
  await byTestId(page, "question-0").waitFor({ timeout: 15000 });
}

// What the reading switches change, as the page computes it: the player body's attributes and
// zoom, the muted-text token there and on the page root, and the laid-out height of the question.
async function looks(page) {
  return page.evaluate(() => {
    const body = document.querySelector('[data-testid="player-body"]');
    const style = getComputedStyle(body);
    const root = getComputedStyle(document.documentElement);
    const question = body.querySelector('[data-testid="question-0"]');
    return {
      size: body.getAttribute("data-text-size"),
      contrast: body.getAttribute("data-contrast"),
      zoom: Number(style.zoom),
      muted: style.getPropertyValue("--vx-color-text-muted").trim(),
      text: style.getPropertyValue("--vx-color-text").trim(),
      rootMuted: root.getPropertyValue("--vx-color-text-muted").trim(),
      rootZoom: Number(root.zoom),
      questionHeight: question.getBoundingClientRect().height,
    };
  });
}

async function waitPressed(page, id, pressed) {
  await page.waitForFunction(
    ([testId, wanted]) => document.querySelector(`[data-testid="${testId}"]`)?.getAttribute("aria-pressed") === wanted,
    [id, String(pressed)],
    { timeout: 5000 },
  );
}

const stored = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null"), READING_KEY);

describe("reading preferences in the test player", () => {
  test("text size and high contrast change the player body's tokens and survive a reload", { timeout: 120000 }, async () => {
    const { page } = app;
    await openPlayerAsStudent(page);
    const controls = byTestId(page, "reading-controls");
    await controls.waitFor();
    const plain = await looks(page);
    assert.equal(plain.size, null);
    assert.equal(plain.contrast, null);
    assert.equal(plain.zoom, 1);
    assert.notEqual(plain.muted, plain.text, "muted text starts apart from body text");

    await byTestId(page, "reading-size-130").click();
    await waitPressed(page, "reading-size-130", true);
    await byTestId(page, "reading-contrast").click();
    await waitPressed(page, "reading-contrast", true);

    const large = await looks(page);
    assert.equal(large.size, "130");
    assert.equal(large.contrast, "high");
    assert.ok(Math.abs(large.zoom - 1.3) < 1e-6, `zoom ${large.zoom}`);
    assert.ok(
      large.questionHeight > plain.questionHeight * 1.1,
      `the question grew from ${plain.questionHeight}px to ${large.questionHeight}px tall`,
    );
    assert.equal(large.muted, large.text, "under high contrast muted text takes the text colour");
    // Only the player body changes; the rest of the page keeps its tokens and size.
    assert.equal(large.rootMuted, plain.rootMuted);
    assert.equal(large.rootZoom, 1);
    assert.deepEqual(await stored(page), { size: 130, contrast: true });
    assert.deepEqual(await accessibilityViolations(page), [], "accessibility violations at 130% with high contrast");

    await page.reload();
    await openPlayerAsStudent(page);
    await waitPressed(page, "reading-size-130", true);
    await waitPressed(page, "reading-contrast", true);
    const again = await looks(page);
    assert.equal(again.size, "130");
    assert.equal(again.contrast, "high");
    assert.equal(again.muted, again.text);

    await byTestId(page, "reading-size-115").click();
    await byTestId(page, "reading-contrast").click();
    await waitPressed(page, "reading-contrast", false);
    const middle = await looks(page);
    assert.equal(middle.size, "115");
    assert.equal(middle.contrast, null);
    assert.equal(middle.muted, plain.muted);
    assert.deepEqual(await stored(page), { size: 115, contrast: false });
  });
});
