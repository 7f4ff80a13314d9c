import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  accessibleInBoth,
  appPerFile,
  byTestId,
  choosePersona,
  go,
} from "./harness.mjs";

// The XII board format asks for three Advanced JavaScript programs; the sample bank has two.
const BOARD_XII = "fmt_board_12_unit";
const STEM = "Write a JavaScript program that prints the squares of 1 to 5.";

const app = appPerFile();

const notice = (page, id, text) =>
  page.waitForFunction(
    ([testId, wanted]) =>
      document
        .querySelector(`[data-testid="${testId}"]`)
        ?.textContent?.includes(wanted),
    [id, text],
    { timeout: 15000 },
  );

async function readiness(page) {
  await go(page, "papers", "papers");
  await byTestId(page, `format-row-${BOARD_XII}`).locator("button").click();
  await byTestId(page, "format-readiness").click();
  await byTestId(page, "format-readiness-state").waitFor();
  const state = await byTestId(page, "format-readiness-state").innerText();
  await page.getByRole("button", { name: "Back to papers" }).click();
  await byTestId(page, "new-paper").waitFor();
  return state;
}

// Builds a paper from the XII board format and answers what its review says.
async function buildPaper(page, title) {
  await byTestId(page, "format").selectOption(BOARD_XII);
  await byTestId(page, "paper-title").fill(title);
  await byTestId(page, "create-paper").click();
  await notice(page, "papers-notice", "Paper built as a draft");
  await byTestId(page, "paper-list")
    .locator("li")
    .filter({ hasText: title })
    .getByRole("button")
    .click();
  await byTestId(page, "paper-review-summary").waitFor();
  const review = await byTestId(page, "paper-review").innerText();
  await byTestId(page, "paper-review")
    .getByRole("button", { name: "Cancel" })
    .click();
  return review;
}

describe("a teacher's own question in Chromium", () => {
  test(
    "she writes a program, sends it for review, publishes it herself, and the next paper draws it",
    { timeout: 240000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "teacher");

      // Before: the format is short of one program, and a paper built now has a gap.
      assert.match(await readiness(page), /Not ready: some cells are short\./);
      assert.match(
        await buildPaper(page, "XII unit test, before"),
        /A slot is not filled/,
      );

      // Her own program, from draft to the published bank.
      await go(page, "questions", "question-bank");
      await byTestId(page, "new-question").click();
      await byTestId(page, "new-question-form").waitFor();
      await byTestId(page, "curriculum").selectOption({ label: "XII" });
      await page.waitForFunction(
        () =>
          !document
            .querySelector('[data-testid="question-chapter"]')
            ?.hasAttribute("disabled") &&
          document.querySelector(
            '[data-testid="question-chapter"] option[value="xii-c3-advanced-javascript"]',
          ) !== null,
      );
      await byTestId(page, "question-chapter").selectOption(
        "xii-c3-advanced-javascript",
      );
      await byTestId(page, "question-kind").selectOption("programming");
      await byTestId(page, "question-stem").fill(STEM);
      await byTestId(page, "question-marks").fill("3");
      await byTestId(page, "language")
        .getByLabel("JAVASCRIPT", { exact: true })
        .check();
      await byTestId(page, "model-answer").fill(
        "for (let i = 1; i <= 5; i++) console.log(i * i);",
      );
      await byTestId(page, "criteria").fill(
        "Loops from 1 to 5 | 2\nPrints each square | 1",
      );
      await byTestId(page, "question-explanation").fill(
        "A for loop runs i from 1 to 5 and prints i * i each time.",
      );
      await byTestId(page, "save-question").click();
      await byTestId(page, "submit-review").click();
      await notice(page, "question-notice", "Sent for review");
      // The school lets authors approve their own work: no second reviewer is waited for.
      assert.equal(await byTestId(page, "publish-waits").count(), 0);
      assert.equal(await byTestId(page, "review-panel").count(), 0);
      await accessibleInBoth(page, null, "her question, ready to publish");
      await byTestId(page, "publish-question").click();
      await notice(page, "question-notice", "Question published");
      await notice(page, "question-state", "Published");

      await page.getByRole("button", { name: "Back to question bank" }).click();
      await byTestId(page, "question-bank").waitFor();
      await byTestId(page, "question-filter-published").click();
      await byTestId(page, "question-search").fill("squares of 1 to 5");
      await byTestId(page, "question-bank")
        .locator("li")
        .filter({ hasText: STEM })
        .getByText("Published")
        .waitFor();

      // After: the format is ready, and a paper built now is whole.
      assert.match(await readiness(page), /Ready to assemble\./);
      const review = await buildPaper(page, "XII unit test, after");
      assert.match(review, /The paper passes every check\./);
      assert.match(review, /Class XII · \d+ questions · 25 marks/);
    },
  );
});
