import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { assertAccessible, byTestId, clientDir, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The sample student's class tests: one open, one upcoming, one closed. The open one has eight
// questions: single choice, multi select (two of five), true/false, fill in the blank, matching,
// short answer, program, single choice.
const OPEN_TEST = "asg_ct1";
const QUESTIONS = 8;

const catalogues = Object.fromEntries(
  await Promise.all(
    ["en", "mr"].map(async (locale) => [locale, JSON.parse(await readFile(join(clientDir, "i18n", `${locale}.json`), "utf8"))]),
  ),
);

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

async function signInAsStudent(page, locale = "en") {
  await byTestId(page, "demo-persona-student").click();
  await byTestId(page, "sidebar").waitFor({ timeout: 15000 });
  if (locale === "mr") {
    await byTestId(page, "appbar-lang-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
  }
}

async function openClassTests(page) {
  await byTestId(page, "nav-tests").click();
  await byTestId(page, "tests-list").waitFor({ timeout: 10000 });
}

// Start goes through the details dialog; the player then asks for full screen, which the demo
// window grants, and shows the lab-mode notice.
async function startOpenTest(page) {
  await byTestId(page, `test-${OPEN_TEST}`).getByRole("button").click();
  const details = byTestId(page, "test-details");
  await details.waitFor();
  await details.locator(".vx-button--primary").click();
  await byTestId(page, "exam").waitFor({ timeout: 15000 });
  await byTestId(page, "lab-mode").waitFor({ timeout: 10000 });
  await byTestId(page, "question-0").waitFor();
}

async function goTo(page, number) {
  await byTestId(page, `nav-q-${number}`).click();
  await byTestId(page, `question-${number - 1}`).waitFor();
}

const question = (page, number) => byTestId(page, `question-${number - 1}`);

async function waitSaveStatus(page, status) {
  await page.waitForFunction(
    (wanted) => document.querySelector('[data-testid="save-status"]')?.getAttribute("data-status") === wanted,
    status,
    { timeout: 15000 },
  );
}

async function submitAndOpenReceipt(page) {
  await byTestId(page, "submit-exam").click();
  const dialog = byTestId(page, "submit-confirm");
  await dialog.waitFor();
  await byTestId(page, "submit-final").click();
  await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });
  assert.match(await byTestId(page, "receipt-code").innerText(), /\S/);
}

// The receipt's answer count as the catalogue words it, in either language.
async function assertReceiptAnswered(page, locale, answered) {
  const expected = catalogues[locale]["desktop.receipt.answered"]
    .replace("{answered, number}", String(answered))
    .replace("{items, number}", String(QUESTIONS));
  const summary = await byTestId(page, "receipt-summary").innerText();
  assert.ok(summary.includes(expected), `"${expected}" on the receipt:\n${summary}`);
}

describe("taking a class test in Chromium", () => {
  test(
    "the student starts the open test, answers each kind of question, flags one, moves about, submits and gets a receipt",
    { timeout: 120000 },
    async () => {
      const { page } = app;
      await signInAsStudent(page);
      await openClassTests(page);

      const statuses = await byTestId(page, "tests-list")
        .locator("tbody tr")
        .evaluateAll((rows) =>
          rows.map((row) => [
            row.getAttribute("data-testid"),
            row.querySelector("[data-status]")?.getAttribute("data-status"),
            row.querySelectorAll("button").length,
          ]),
        );
      assert.deepEqual(statuses, [
        ["test-asg_ct1", "open", 1],
        ["test-asg_ct2", "upcoming", 0],
        ["test-asg_ct0", "closed", 0],
        ["test-asg_11a_rehearsal", "open", 1],
        ["test-asg_11a_cancelled", "cancelled", 0],
      ]);
      await assertAccessible(page, "the class-tests list");

      await startOpenTest(page);
      // The page cannot see real full screen here; what it can see is the notice and the
      // integrity event the monitor sent to the service.
      await page.waitForFunction(() => window.__veridexDemo.labEvents().some((e) => e.kind === "entered"), null, {
        timeout: 20000,
      });

      await question(page, 1).locator('input[type="radio"]').first().check();
      await byTestId(page, "flag-review").click();
      assert.equal(await byTestId(page, "flag-review").getAttribute("aria-pressed"), "true");

      await byTestId(page, "exam-actions").getByRole("button").nth(1).click();
      await question(page, 2).waitFor();
      const boxes = question(page, 2).locator('input[type="checkbox"]');
      await boxes.nth(1).check();
      await boxes.nth(3).check();
      assert.ok(await boxes.nth(0).isDisabled(), "a third option is refused once two are chosen");

      await goTo(page, 3);
      await question(page, 3).locator('input[type="radio"]').nth(1).check();

      await goTo(page, 4);
      await byTestId(page, "answer-blank").fill("WHERE");

      await goTo(page, 5);
      const matches = byTestId(page, "matching").locator("select");
      for (let i = 0; i < (await matches.count()); i += 1) await matches.nth(i).selectOption({ index: i + 1 });

      await goTo(page, 6);
      await byTestId(page, "answer-written").fill("A session keeps state on the server for each visitor.");

      await goTo(page, 7);
      const program = byTestId(page, "answer-program");
      assert.match(await program.inputValue(), /<body>/, "the program starts from the starter code");
      await program.fill("<body>\n  <h1>Hello</h1>\n</body>");

      // Back through the questions: every answer is still there, and the navigator says so.
      await goTo(page, 1);
      assert.ok(await question(page, 1).locator('input[type="radio"]').first().isChecked());
      await goTo(page, 4);
      assert.equal(await byTestId(page, "answer-blank").inputValue(), "WHERE");
      await goTo(page, 6);
      assert.match(await byTestId(page, "answer-written").inputValue(), /session keeps state/);
      // From the keyboard: the arrow on the section tabs wraps round to section A's first
      // question, and Enter on a navigator button opens that question.
      await byTestId(page, "section-tab-B").focus();
      await page.keyboard.press("ArrowRight");
      await question(page, 1).waitFor();
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-testid")), "section-tab-A");
      await byTestId(page, "nav-q-8").focus();
      await page.keyboard.press("Enter");
      await question(page, 8).waitFor();
      assert.equal(await byTestId(page, "nav-q-8").getAttribute("aria-current"), "step");

      const states = await byTestId(page, "question-nav")
        .locator("button")
        .evaluateAll((buttons) => buttons.map((b) => b.getAttribute("data-state")));
      assert.deepEqual(states, ["flagged", "answered", "answered", "answered", "answered", "answered", "answered", "visited"]);

      await waitSaveStatus(page, "saved");
      await assertAccessible(page, "the test player");

      await byTestId(page, "submit-exam").click();
      await byTestId(page, "submit-confirm").waitFor();
      assert.match(await byTestId(page, "finish-answered").innerText(), new RegExp(`\\b7\\b.*\\b${QUESTIONS}\\b`));
      await assertAccessible(page, "the submit dialog");
      await byTestId(page, "submit-final").click();
      await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });
      assert.match(await byTestId(page, "receipt-code").innerText(), /\S/);
      await assertReceiptAnswered(page, "en", 7);
      await assertAccessible(page, "the receipt");

      await byTestId(page, "receipt-results").waitFor();
      const keys = await page.evaluate(() => window.__veridexDemo.storeKeys());
      assert.ok(!keys.includes("vx.desktop.activeAttempt"), "the active-attempt pointer is gone");
      assert.ok(!keys.some((k) => k.startsWith("vx.review.")), "the review flags are gone");
    },
  );

  test("the player and the receipt in Marathi have no serious accessibility problems", { timeout: 120000 }, async () => {
    const { page } = app;
    await signInAsStudent(page, "mr");
    await openClassTests(page);
    await assertAccessible(page, "the class-tests list in Marathi");
    await startOpenTest(page);
    assert.equal(await page.evaluate(() => document.documentElement.lang), "mr");

    await question(page, 1).locator('input[type="radio"]').first().check();
    await goTo(page, 3);
    await question(page, 3).locator('input[type="radio"]').first().check();
    await byTestId(page, "flag-review").click();
    await waitSaveStatus(page, "saved");
    await assertAccessible(page, "the test player in Marathi");

    await submitAndOpenReceipt(page);
    await assertReceiptAnswered(page, "mr", 2);
    assert.doesNotMatch(await page.locator("body").innerText(), /[\u0966-\u096f]/, "digits stay Latin");
    await assertAccessible(page, "the receipt in Marathi");
  });

  test("answers given offline are kept, shown as offline, and reach the service once online", { timeout: 120000 }, async () => {
    const { page } = app;
    await signInAsStudent(page);
    await openClassTests(page);
    await startOpenTest(page);

    await question(page, 1).locator('input[type="radio"]').nth(2).check();
    await waitSaveStatus(page, "saved");

    await browser.context.setOffline(true);
    await byTestId(page, "offline-banner").waitFor({ timeout: 5000 });
    await goTo(page, 3);
    await question(page, 3).locator('input[type="radio"]').first().check();
    await waitSaveStatus(page, "offline");
    assert.equal(await byTestId(page, "save-status").innerText(), catalogues.en["desktop.exam.status.offline"]);
    await goTo(page, 4);
    await byTestId(page, "answer-blank").fill("where");
    await byTestId(page, "answer-blank").blur();
    await waitSaveStatus(page, "offline");
    await assertAccessible(page, "the test player while offline");

    // Moving about while offline loses nothing.
    await goTo(page, 3);
    assert.ok(await question(page, 3).locator('input[type="radio"]').first().isChecked());
    await goTo(page, 4);
    assert.equal(await byTestId(page, "answer-blank").inputValue(), "where");

    await browser.context.setOffline(false);
    await byTestId(page, "offline-banner").waitFor({ state: "detached", timeout: 5000 });
    await waitSaveStatus(page, "saved");

    await submitAndOpenReceipt(page);
    await assertReceiptAnswered(page, "en", 3);
  });
});
