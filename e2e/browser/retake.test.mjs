import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  appPerFile,
  byTestId,
  choosePersona,
  go,
  publishClassTestNow,
  shows,
  switchTo,
} from "./harness.mjs";

// Results belong to attempts: a retake given after release is marked on its own while the
// student keeps the released result, and voiding the retake brings the first attempt's marks,
// feedback and release back, as the teacher and the student see them.
const PAPER = "Class test: HTML, SQL and PHP · Class XI";
const TEST_TITLE = "Unit test: sessions, second sitting";
const AARAV = "mem_stu_1";
const WRITTEN = 5;
const FIRST_ANSWER =
  "A session keeps each visitor's data on the server; the browser only holds its id.";
const RETAKE_ANSWER = "Sessions are stored in the browser.";
const FEEDBACK = "Good. Also say where the session id is kept: in a cookie.";
const RETAKE_FEEDBACK = "The data stays on the server, not in the browser.";

const app = appPerFile();

async function sit(page, assignmentId, { pickFirst, answer }) {
  await go(page, "tests", "student-tests");
  await byTestId(page, `test-${assignmentId}`).getByRole("button").click();
  await byTestId(page, "details-start").click();
  await byTestId(page, "exam").waitFor({ timeout: 15000 });
  if (pickFirst)
    await byTestId(page, "question-0")
      .locator('input[type="radio"]')
      .first()
      .check();
  await byTestId(page, `nav-q-${WRITTEN + 1}`).click();
  await byTestId(page, `question-${WRITTEN}`).locator("textarea").fill(answer);
  await byTestId(page, "submit-exam").click();
  await byTestId(page, "submit-confirm").waitFor();
  await byTestId(page, "submit-final").click();
  await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });
}

async function openGrading(page, assignmentId) {
  await go(page, "tests", "teacher-tests");
  await byTestId(page, `open-grading-${assignmentId}`).click();
  await byTestId(page, `queue-${AARAV}`).waitFor({ timeout: 15000 });
}

async function openLedger(page, assignmentId) {
  await openGrading(page, assignmentId);
  await byTestId(page, "open-ledger").click();
  await byTestId(page, `ledger-${AARAV}`).waitFor({ timeout: 15000 });
}

async function openStudent(page) {
  await byTestId(page, `queue-${AARAV}`).getByRole("button").click();
  await byTestId(page, `grade-item-${WRITTEN}`).waitFor({ timeout: 15000 });
}

// What the student reads: the score in the list, and the written item's marks and feedback.
async function studentSees(page, assignmentId) {
  await go(page, "results", "results");
  const score = byTestId(page, `result-score-${assignmentId}`);
  await score.waitFor({ timeout: 15000 });
  await byTestId(page, `result-open-${assignmentId}`).click();
  await byTestId(page, "result-review").waitFor({ timeout: 15000 });
  const item = byTestId(page, `review-${WRITTEN + 1}`);
  return {
    score: await score.innerText(),
    item: await item.innerText(),
    feedback: await byTestId(
      page,
      `review-${WRITTEN + 1}-feedback`,
    ).innerText(),
  };
}

describe("a retake after release, then voided, in Chromium", () => {
  test(
    "the retake is marked on its own while the student keeps the released result; voiding it brings the first result back",
    { timeout: 300000 },
    async () => {
      const { page } = app;

      // The teacher sets a one-attempt test for XI-A, opening now.
      await choosePersona(page, "teacher");
      const assignmentId = await publishClassTestNow(page, {
        paper: PAPER,
        title: TEST_TITLE,
        recipient: AARAV,
      });

      await switchTo(page, "student");
      await sit(page, assignmentId, { pickFirst: true, answer: FIRST_ANSWER });

      // The teacher marks the written answer 2 of 3 with feedback and releases.
      await switchTo(page, "teacher");
      await openGrading(page, assignmentId);
      await byTestId(page, "run-objective").click();
      await shows(page, "release-notice", "1 attempt marked");
      await openStudent(page);
      await byTestId(page, `criterion-${WRITTEN}-c1`).fill("2");
      await byTestId(page, `feedback-${WRITTEN}`).fill(FEEDBACK);
      await byTestId(page, `save-item-${WRITTEN}`).click();
      await byTestId(page, `grade-item-${WRITTEN}`)
        .getByText("Mark saved")
        .waitFor();
      await page.getByRole("button", { name: "Back to grading" }).click();
      await byTestId(page, "release-results").click();
      await byTestId(page, "release-confirm-confirm").click();
      await shows(page, "release-notice", "1 released, 3 held");

      await switchTo(page, "student");
      const released = await studentSees(page, assignmentId);
      assert.match(released.score, /^\d+ \/ \d+ marks$/);
      assert.match(released.item, /\b2 of 3\b/);
      assert.equal(released.feedback, FEEDBACK);

      // The ledger allows a retake, and the student sits again, leaving the choice question.
      await switchTo(page, "teacher");
      await openLedger(page, assignmentId);
      await byTestId(page, `retake-${AARAV}`).click();
      await byTestId(page, `reason-${AARAV}`).selectOption("technical_issue");
      await byTestId(page, `confirm-retake-${AARAV}`).click();
      await byTestId(page, `retake-${AARAV}`).waitFor({ state: "detached" });

      await switchTo(page, "student");
      await sit(page, assignmentId, {
        pickFirst: false,
        answer: RETAKE_ANSWER,
      });
      assert.deepEqual(
        await studentSees(page, assignmentId),
        released,
        "until the retake is released the student reads the released result",
      );

      // The retake is the teacher's to mark: its fields are open, and once marked it can be
      // released on its own.
      await switchTo(page, "teacher");
      await openGrading(page, assignmentId);
      await shows(page, `queue-${AARAV}`, "Needs marking");
      await byTestId(page, "run-objective").click();
      await shows(page, "release-notice", "1 attempt marked");
      await openStudent(page);
      const criterion = byTestId(page, `criterion-${WRITTEN}-c1`);
      assert.equal(await criterion.inputValue(), "");
      assert.ok(
        await criterion.isEnabled(),
        "the retake's marks can be entered",
      );
      assert.doesNotMatch(
        await byTestId(page, `feedback-count-${WRITTEN}`).innerText(),
        /Marks are released/,
      );
      await criterion.fill("0");
      await byTestId(page, `feedback-${WRITTEN}`).fill(RETAKE_FEEDBACK);
      await byTestId(page, `save-item-${WRITTEN}`).click();
      await byTestId(page, `grade-item-${WRITTEN}`)
        .getByText("Mark saved")
        .waitFor();
      await page.getByRole("button", { name: "Back to grading" }).click();
      await byTestId(page, `queue-${AARAV}`).waitFor({ timeout: 15000 });
      assert.ok(
        await byTestId(page, "release-results").isEnabled(),
        "the marked retake is ready to release",
      );

      await switchTo(page, "student");
      assert.deepEqual(await studentSees(page, assignmentId), released);

      // The teacher voids the retake instead: the first attempt's marks, feedback and release
      // are back.
      await switchTo(page, "teacher");
      await openLedger(page, assignmentId);
      const lines = byTestId(page, `ledger-${AARAV}`).locator(
        '[data-testid^="attempt-"]',
      );
      assert.equal(await lines.count(), 2);
      const retakeId = (await lines.nth(1).getAttribute("data-testid")).slice(
        "attempt-".length,
      );
      await byTestId(page, `void-${retakeId}`).click();
      await byTestId(page, `void-reason-${retakeId}`).selectOption(
        "administrative_error",
      );
      await byTestId(page, `confirm-void-${retakeId}`).click();
      await shows(page, `attempt-${retakeId}`, "Void");

      await openGrading(page, assignmentId);
      await shows(page, `queue-${AARAV}`, "Graded");
      await byTestId(page, "release-done").waitFor();
      assert.equal(await byTestId(page, "release-results").count(), 0);
      await openStudent(page);
      const first = byTestId(page, `criterion-${WRITTEN}-c1`);
      assert.equal(await first.inputValue(), "2");
      assert.ok(await first.isDisabled(), "released marks stay locked");
      assert.equal(
        await byTestId(page, `feedback-${WRITTEN}`).inputValue(),
        FEEDBACK,
      );
      assert.match(
        await byTestId(page, `feedback-count-${WRITTEN}`).innerText(),
        /Marks are released/,
      );

      await switchTo(page, "student");
      assert.deepEqual(await studentSees(page, assignmentId), released);
    },
  );
});
