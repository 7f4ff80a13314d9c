import assert from "node:assert/strict";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { accessibleInBoth, assertAccessible, byTestId, choosePersona, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The sample student (XI-A) has three weeks of practice behind them, a bookmark, two released
// class-test results, one still being marked and one released without marks (they missed it).
const CHAPTER = "xi-c4-cyber-law";

let site;
let browser;
let app;

before(async () => {
  site = await startStaticServer();
});
after(() => site?.close());

beforeEach(async () => {
  browser = await launchBrowser();
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  app = undefined;
  assert.deepEqual(errors, [], "the page reported errors");
});

async function open(path = "") {
  app = await openApp(browser.context, site.url + path);
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
  await choosePersona(app.page, "student");
  return app.page;
}

async function toMarathi(page) {
  await byTestId(page, "appbar-lang-mr").click();
  await page.waitForFunction(() => document.documentElement.lang === "mr");
}

async function openPractice(page) {
  await byTestId(page, "nav-practice").click();
  await byTestId(page, "practice-modes").waitFor({ timeout: 10000 });
}

const question = (page, index) => byTestId(page, `question-${index}`);

async function goTo(page, index) {
  await byTestId(page, `nav-q-${index + 1}`).click();
  await question(page, index).waitFor();
}

// The right answers of the newest attempt in progress, from the demo (the page never sees keys).
const answerKey = (page) => page.evaluate(() => window.__veridexDemo.answerKey());

// Gives the answer as a student would, through the question's own inputs.
async function give(page, index, answer) {
  const q = question(page, index);
  switch (answer.kind) {
    case "options":
      for (const id of answer.optionIds) await q.locator(`input[value="${id}"]`).check();
      return;
    case "boolean":
      await q.locator('input[type="radio"]').nth(answer.value ? 0 : 1).check();
      return;
    case "text": {
      const field = q.locator("textarea, input[type='text'], input:not([type])").first();
      await field.fill(answer.text);
      await field.blur();
      return;
    }
    case "pairs":
      for (const p of answer.pairs) await byTestId(page, `match-${p.leftId}`).selectOption(p.rightId);
      return;
  }
}

// A wrong answer of the same shape as the right one.
async function giveWrong(page, index, right) {
  const q = question(page, index);
  if (right.kind === "boolean") return give(page, index, { kind: "boolean", value: !right.value });
  if (right.kind === "text") return give(page, index, { kind: "text", text: "I am not sure" });
  if (right.kind === "options") {
    const ids = await q.locator("input").evaluateAll((inputs) => inputs.map((i) => i.value));
    const wrong = ids.find((id) => !right.optionIds.includes(id));
    return give(page, index, { kind: "options", optionIds: [wrong] });
  }
  // Every left item matched to the next one's partner.
  const pairs = right.pairs.map((p, i) => ({ leftId: p.leftId, rightId: right.pairs[(i + 1) % right.pairs.length].rightId }));
  return give(page, index, { kind: "pairs", pairs });
}

async function waitSaved(page) {
  await page.waitForFunction(
    () => document.querySelector('[data-testid="save-status"]')?.getAttribute("data-status") === "saved",
    null,
    { timeout: 15000 },
  );
}

async function submit(page) {
  await byTestId(page, "submit-exam").click();
  await byTestId(page, "submit-confirm").waitFor();
  await byTestId(page, "submit-final").click();
  await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });
}

describe("practice in Chromium", () => {
  test(
    "a chapter drill answered with two right and one wrong is reviewed with exactly those marks, and a written answer is self-checked",
    { timeout: 180000 },
    async () => {
      const page = await open();
      await openPractice(page);
      await assertAccessible(page, "the practice screen");
      await byTestId(page, `practice-chapter-${CHAPTER}`).click();
      await question(page, 0).waitFor({ timeout: 15000 });
      assert.equal(await byTestId(page, "sidebar").count(), 1, "a chapter drill runs inside the frame");

      const { items } = await answerKey(page);
      const objective = items.flatMap((item, i) => (item.responseType === "short_answer" || item.responseType === "programming" ? [] : [i]));
      const written = items.findIndex((item) => item.responseType === "short_answer" || item.responseType === "programming");
      assert.ok(objective.length >= 3 && written >= 0, "the drill has objective questions and a written one");
      const [first, second, third] = objective;
      await give(page, first, items[first].right);
      await goTo(page, second);
      await give(page, second, items[second].right);
      await goTo(page, third);
      await giveWrong(page, third, items[third].right);
      await goTo(page, written);
      await give(page, written, { kind: "text", text: "Hacking is getting into a computer without permission.\nIt is an offence." });
      await waitSaved(page);
      await assertAccessible(page, "the practice player");

      await submit(page);
      await byTestId(page, "practice-result").waitFor();
      const entries = byTestId(page, "answer-review");
      await entries.first().waitFor({ timeout: 15000 });
      const states = await entries.evaluateAll((list) => list.map((e) => e.getAttribute("data-state")));
      const expected = items.map((item, i) =>
        i === first || i === second ? "correct" : i === third ? "wrong" : i === written ? "selfCheck" : item.responseType === "short_answer" || item.responseType === "programming" ? "selfCheck" : "unanswered",
      );
      assert.deepEqual(states, expected);
      const max = objective.reduce((sum, i) => sum + items[i].marks, 0);
      const marks = items[first].marks + items[second].marks;
      assert.equal(await byTestId(page, "practice-objective").innerText(), `Auto-checked questions: ${marks} of ${max} marks.`);
      // The wrong answer's explanation starts open; the right one's closed.
      assert.equal(await entries.nth(third).locator("details.vx-explanation").getAttribute("open"), "");
      assert.equal(await entries.nth(first).locator("details.vx-explanation").getAttribute("open"), null);
      await byTestId(page, "scorecard").waitFor();
      await assertAccessible(page, "the practice result");

      await byTestId(page, `self-check-${written}-1`).click();
      await byTestId(page, `self-check-saved-${written}`).waitFor({ timeout: 10000 });
      assert.match(await byTestId(page, `self-check-saved-${written}`).innerText(), /Saved: 1 of \d+\./);
    },
  );

  test(
    "a bookmark made in the player is on the bookmarks screen, also when it is read again",
    { timeout: 120000 },
    async () => {
      const page = await open();
      await openPractice(page);
      await byTestId(page, "practice-type-true_false").click();
      await question(page, 0).waitFor({ timeout: 15000 });
      await goTo(page, 1);
      const stem = (await question(page, 1).locator(".vx-player-stem").innerText()).trim();
      const button = byTestId(page, "bookmark-question");
      await page.waitForFunction(() => !document.querySelector('[data-testid="bookmark-question"]')?.disabled);
      await button.click();
      await page.waitForFunction(() => document.querySelector('[data-testid="bookmark-question"]')?.getAttribute("aria-pressed") === "true");

      await byTestId(page, "nav-bookmarks").click();
      const list = byTestId(page, "bookmark-list");
      await list.waitFor({ timeout: 10000 });
      assert.ok((await list.innerText()).includes(stem), `"${stem}" is listed`);
      await assertAccessible(page, "the bookmarks screen");

      await byTestId(page, "nav-home").click();
      await byTestId(page, "nav-bookmarks").click();
      await list.waitFor({ timeout: 10000 });
      assert.ok((await list.innerText()).includes(stem), "still listed after reading it again");
      assert.equal(await list.locator("li").count(), 2, "the seeded bookmark and the new one");
    },
  );

  test(
    "a full practice paper runs alone, can be left, and the continue card resumes it in exam mode",
    { timeout: 120000 },
    async () => {
      const page = await open();
      await openPractice(page);
      await byTestId(page, "practice-full").click();
      await question(page, 0).waitFor({ timeout: 15000 });
      assert.equal(await byTestId(page, "sidebar").count(), 0, "a timed full paper runs without the frame");
      assert.match(await byTestId(page, "exam-timer").innerText(), /\d\d:\d\d/);
      const { attemptId, items } = await answerKey(page);
      await give(page, 0, items[0].right);
      await waitSaved(page);

      await byTestId(page, "leave-practice").click();
      const card = byTestId(page, "continue-practice");
      await card.waitFor({ timeout: 10000 });
      assert.match(await card.innerText(), /1 of \d+ answered/);
      await card.getByRole("button").click();
      await question(page, 0).waitFor({ timeout: 15000 });
      assert.equal(await byTestId(page, "sidebar").count(), 0, "resumed in exam mode");
      assert.equal((await answerKey(page)).attemptId, attemptId);
      assert.equal(await byTestId(page, "nav-q-1").getAttribute("data-state"), "answered");
    },
  );

  test(
    "Progress shows the practice days, the chapter to revisit and a released class-test result with its marks",
    { timeout: 120000 },
    async () => {
      const page = await open();
      await byTestId(page, "nav-results").click();
      await byTestId(page, "results").waitFor({ timeout: 10000 });
      // The sample student practised today.
      const today = await page.evaluate(() => (new Date(Date.now() + 19800000).getUTCDay() + 6) % 7);
      await byTestId(page, `week-day-${today}`).waitFor({ timeout: 10000 });
      assert.equal(await byTestId(page, `week-day-${today}`).getAttribute("data-practised"), "true");
      assert.match(await byTestId(page, "revisit-next").innerText(), /Introduction to DBMS/);

      const score = byTestId(page, "result-score-asg_ut1_it");
      await score.waitFor({ timeout: 10000 });
      const marks = /(\d+) \/ (\d+) marks/.exec(await score.innerText());
      assert.ok(marks, "the released result shows its marks");
      // The databases test the student missed: nothing to mark, so nothing to open.
      assert.match(await byTestId(page, "result-asg_ct0").innerText(), /Missed/);
      assert.equal(await byTestId(page, "result-score-asg_ct0").innerText(), "");
      assert.equal(await byTestId(page, "result-open-asg_ct0").count(), 0);
      assert.equal(await byTestId(page, "result-score-asg_ut3_web").innerText(), "Not released yet");
      await byTestId(page, "result-open-asg_ut1_it").click();
      const review = byTestId(page, "result-review");
      await review.waitFor({ timeout: 10000 });
      const awarded = await review.locator('[data-testid^="review-"][data-tone]').evaluateAll((list) => list.length);
      assert.ok(awarded > 0, "each item of the released result is listed");
      await assertAccessible(page, "the progress screen with a released result");

      // At 1280 by 800 the four tiles (one counts the missed test) share the row beside the ring,
      // and the table's rounded corner leaves its caption whole.
      const tops = await byTestId(page, "results-summary")
        .locator(".vx-tile")
        .evaluateAll((tiles) => tiles.map((tile) => Math.round(tile.getBoundingClientRect().top)));
      assert.equal(tops.length, 4);
      assert.equal(new Set(tops).size, 1, `the tiles stack: ${tops}`);
      const inset = await byTestId(page, "progress-chapters")
        .locator("caption")
        .evaluate((caption) => {
          const text = document.createRange();
          text.selectNodeContents(caption);
          const table = caption.closest("table");
          return text.getBoundingClientRect().left - table.getBoundingClientRect().left;
        });
      assert.ok(inset >= 8, `the caption starts ${inset}px from the table's rounded edge`);

      // In the dark theme the print mark over the page is as readable as the rest.
      await byTestId(page, "nav-settings").click();
      await byTestId(page, "appearance-dark").check();
      await page.waitForFunction(() => document.documentElement.getAttribute("data-theme") === "dark");
      await byTestId(page, "nav-results").click();
      await byTestId(page, "results-summary").waitFor({ timeout: 10000 });
      await page.waitForFunction(() => !document.documentElement.hasAttribute("data-theme-switching"));
      await assertAccessible(page, "the progress screen in the dark theme");
    },
  );

  test("every new screen passes the accessibility check in Marathi", { timeout: 180000 }, async () => {
    const page = await open();
    await toMarathi(page);
    await openPractice(page);
    await assertAccessible(page, "the practice screen in Marathi");

    await byTestId(page, `practice-chapter-${CHAPTER}`).click();
    await question(page, 0).waitFor({ timeout: 15000 });
    await page.waitForFunction(() => !document.querySelector('[data-testid="bookmark-question"]')?.disabled);
    await byTestId(page, "bookmark-question").click();
    await assertAccessible(page, "the practice player in Marathi");
    await submit(page);
    await byTestId(page, "answer-review").first().waitFor({ timeout: 15000 });
    await byTestId(page, "report-0").locator("summary").click();
    await assertAccessible(page, "the practice result in Marathi");

    await byTestId(page, "nav-bookmarks").click();
    await byTestId(page, "bookmark-list").waitFor({ timeout: 10000 });
    await assertAccessible(page, "the bookmarks screen in Marathi");

    await byTestId(page, "nav-results").click();
    await byTestId(page, "result-open-asg_ut2_dbms").click();
    await byTestId(page, "result-review").waitFor({ timeout: 10000 });
    await assertAccessible(page, "the progress screen in Marathi");
    assert.doesNotMatch(await page.locator("body").innerText(), /[\u0966-\u096f]/, "digits stay Latin");
  });

  test("the student whose class has nothing to practise is told so", { timeout: 60000 }, async () => {
    const page = await open("?demo-scenario=nothing-to-practise");
    await openPractice(page);
    await byTestId(page, "practice-empty").waitFor({ timeout: 10000 });
    assert.equal(await byTestId(page, "practice-chapters").count(), 0);
    assert.equal(await byTestId(page, "practice-full").isDisabled(), true);
    await accessibleInBoth(page, "practice-empty", "the practice screen with nothing to practise");
  });
});
