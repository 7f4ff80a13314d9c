import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { describe, test } from "node:test";
import {
  accessibleInBoth,
  appPerFile,
  assertAccessible,
  byTestId,
  choosePersona,
  go,
  publishClassTestNow,
  setLanguage,
  shows,
  switchTo,
} from "./harness.mjs";

// The whole loop in one demo world: the teacher sets a class test with a written question, the
// student sits it, the teacher marks and releases it, and the student reads the result; then a
// journal entry goes back to the student with a request for changes.
const PAPER = "Class test: HTML, SQL and PHP · Class XI";
const TEST_TITLE = "Unit test: sessions and pages";
const WRITTEN = 5;
const ANSWER =
  "A session keeps each visitor's data on the server; the browser only holds its id.";
const FEEDBACK = "Good. Also say where the session id is kept: in a cookie.";
const JOURNAL_NOTE =
  "Add the caption of your table and the colspan you used for lunch.";

const app = appPerFile();

describe("grading and release in Chromium", () => {
  test(
    "teacher assigns, student sits, teacher marks and releases, student reads marks and feedback; a journal entry goes back",
    { timeout: 300000 },
    async () => {
      const { page } = app;

      // The teacher sets the test for XI-A, opening now.
      await choosePersona(page, "teacher");
      const assignmentId = await publishClassTestNow(page, {
        paper: PAPER,
        title: TEST_TITLE,
        recipient: "mem_stu_1",
      });

      // The student answers a choice question and the written one, and submits.
      await switchTo(page, "student");
      await go(page, "tests", "student-tests");
      await byTestId(page, `test-${assignmentId}`).getByRole("button").click();
      await byTestId(page, "test-details")
        .locator(".vx-button--primary")
        .click();
      await byTestId(page, "exam").waitFor({ timeout: 15000 });
      await byTestId(page, "question-0")
        .locator('input[type="radio"]')
        .first()
        .check();
      await byTestId(page, `nav-q-${WRITTEN + 1}`).click();
      await byTestId(page, `question-${WRITTEN}`)
        .locator("textarea")
        .fill(ANSWER);
      await byTestId(page, "submit-exam").click();
      await byTestId(page, "submit-confirm").waitFor();
      await byTestId(page, "submit-final").click();
      await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });

      // The teacher scores the objective answers, marks the written one by question…
      await switchTo(page, "teacher");
      await go(page, "tests", "teacher-tests");
      await byTestId(page, `open-grading-${assignmentId}`).click();
      await byTestId(page, "queue-mem_stu_1").waitFor({ timeout: 15000 });
      assert.equal(await page.locator("h1").innerText(), TEST_TITLE);
      await accessibleInBoth(page, "grading-queue", "the grading queue");
      await byTestId(page, "run-objective").click();
      await shows(page, "release-notice", "1 attempt marked");
      await byTestId(page, "run-objective").waitFor({ state: "detached" });
      assert.match(
        await byTestId(page, "release-hint").innerText(),
        /Nothing is ready/,
      );

      await byTestId(page, "grading-view-question").click();
      await byTestId(page, "grade-by-question").waitFor();
      assert.equal(
        await byTestId(page, "by-question-pick")
          .locator("option:checked")
          .innerText(),
        "Question 6 (3 marks)",
      );
      const answer = byTestId(page, "by-question-answer-1");
      await answer.getByText(ANSWER).waitFor();
      assert.ok(
        !(await page.locator("main").innerText()).includes("Aarav"),
        "names are hidden",
      );
      await accessibleInBoth(page, "grade-by-question", "marking by question");
      await byTestId(page, "bq-criterion-1-c1").fill("2");
      await byTestId(page, "bq-criterion-1-c1").press("Enter");
      await shows(page, "by-question-progress", "1 of 1 answer marked");

      // …adds feedback on the student's page, and releases.
      await byTestId(page, "grading-view-student").click();
      await byTestId(page, "queue-mem_stu_1").getByRole("button").click();
      await byTestId(page, `grade-item-${WRITTEN}`).waitFor({ timeout: 15000 });
      assert.equal(
        await byTestId(page, `criterion-${WRITTEN}-c1`).inputValue(),
        "2",
      );
      await byTestId(page, "counted-note").waitFor();
      await accessibleInBoth(page, "attempt-grading", "marking one student");
      await byTestId(page, `feedback-${WRITTEN}`).fill(FEEDBACK);
      await byTestId(page, `save-item-${WRITTEN}`).click();
      await byTestId(page, `grade-item-${WRITTEN}`)
        .getByText("Mark saved")
        .waitFor();
      await page.getByRole("button", { name: "Back to grading" }).click();
      await byTestId(page, "release-results").click();
      await byTestId(page, "release-confirm").waitFor();
      await assertAccessible(page, "the release confirmation");
      assert.match(
        await byTestId(page, "release-confirm").innerText(),
        /1 Student whose test/,
      );
      await byTestId(page, "release-confirm-confirm").click();
      await shows(page, "release-notice", "1 released, 3 held");
      await byTestId(page, "release-done").waitFor();

      // Class marks, with the CSV the teacher downloads.
      await byTestId(page, "open-report").click();
      await byTestId(page, "report-mem_stu_1").waitFor({ timeout: 15000 });
      await accessibleInBoth(page, "class-marks", "class marks");
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        byTestId(page, "report-export").click(),
      ]);
      assert.equal(
        download.suggestedFilename(),
        `class-marks-${assignmentId}.csv`,
      );
      const csv = await readFile(await download.path(), "utf8");
      assert.ok(csv.startsWith(`assignment_id,${assignmentId}\r\n`), csv);
      assert.ok(csv.includes("\r\nAarav Joshi,graded,"), csv);

      // The student's Progress shows the released result with the marks and the feedback.
      await switchTo(page, "student");
      await go(page, "results", "results");
      await byTestId(page, `result-open-${assignmentId}`).click();
      await byTestId(page, "result-review").waitFor({ timeout: 15000 });
      const item = byTestId(page, `review-${WRITTEN + 1}`);
      assert.match(await item.innerText(), /2 of 3/);
      await shows(page, `review-${WRITTEN + 1}-feedback`, FEEDBACK);

      // A journal entry goes back to the student with a note.
      await switchTo(page, "teacher");
      await go(page, "practicals", "teacher-practicals");
      await accessibleInBoth(page, "teacher-practicals", "the practicals list");
      await byTestId(page, "practical-prc_11a_dbms")
        .getByRole("button")
        .click();
      await byTestId(page, "practical-row-mem_stu_2").waitFor({
        timeout: 15000,
      });
      await accessibleInBoth(page, "practical-review", "the practical review");
      await byTestId(page, "open-class-journals").click();
      await byTestId(page, "class-journal-mem_stu_1").waitFor({
        timeout: 15000,
      });
      await accessibleInBoth(page, "class-journals", "the class journals");
      await byTestId(page, "class-journal-mem_stu_1")
        .getByRole("button")
        .click();
      await byTestId(page, "journal-signoff").waitFor({ timeout: 15000 });
      await accessibleInBoth(page, "journal-review", "the journal review");
      const waiting = page
        .locator('[data-testid^="entry-"]')
        .filter({ hasText: "Waiting for review" })
        .first();
      const entryId = (await waiting.getAttribute("data-testid")).slice(
        "entry-".length,
      );
      await byTestId(page, `entry-reason-${entryId}`).fill("ok");
      assert.ok(
        await byTestId(page, `changes-${entryId}`).isDisabled(),
        "a two-letter note is refused",
      );
      await byTestId(page, `entry-reason-${entryId}`).fill(JOURNAL_NOTE);
      await byTestId(page, `changes-${entryId}`).click();
      await shows(
        page,
        `entry-${entryId}`,
        `Changes requested: ${JOURNAL_NOTE}`,
      );

      await switchTo(page, "student");
      await go(page, "journal", "journals");
      await shows(
        page,
        `journal-entry-${entryId}`,
        `Changes requested: ${JOURNAL_NOTE}`,
      );
    },
  );
});
