import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  accessibleInBoth,
  appPerFile,
  assertAccessible,
  byTestId,
  choosePersona,
  go,
  setLanguage,
  signOut,
} from "./harness.mjs";

// One demo world from the teacher's format to the student's attempt and back to the ledger.
const BOARD_XI = "fmt_board_11_unit";
const COPY_NAME = "XI Unit test (25 marks) (school copy)";
const PAPER_TITLE = "XI Unit test: DBMS weighted";
const TEST_TITLE = "Surprise test: DBMS and web";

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

describe("papers, formats and class tests in Chromium", () => {
  test(
    "the teacher copies a format, builds and publishes a paper, assigns it; the student sits it; the ledger shows it",
    { timeout: 240000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "teacher");
      await byTestId(page, "teacher-home").waitFor({ timeout: 15000 });
      await byTestId(page, "teacher-stats")
        .locator("dd")
        .first()
        .filter({ hasText: "2" })
        .waitFor();
      await accessibleInBoth(page, null, "the teacher home");

      // A school copy of the XI board format: one DBMS mark more in section C, one Cyber Law less.
      await go(page, "papers", "papers");
      await byTestId(page, "format-list").waitFor();
      await accessibleInBoth(page, null, "the papers screen");
      await byTestId(page, `format-row-${BOARD_XI}`).locator("button").click();
      await byTestId(page, "format-fork").click();
      await byTestId(page, "format-not-compiled").waitFor();
      assert.equal(await page.locator("h1").innerText(), COPY_NAME);
      await byTestId(page, "cell-s3-xi-c2-introduction-to-dbms").fill("2");
      await byTestId(page, "cell-s3-xi-c4-cyber-law").fill("");
      await accessibleInBoth(
        page,
        null,
        "the format screen with a changed matrix",
      );
      await byTestId(page, "format-save").click();
      await notice(page, "format-notice", "Draft saved");
      await byTestId(page, "format-compile").click();
      await notice(page, "format-plan", "Compiled: valid, 25 counted marks.");
      await byTestId(page, "format-approve").click();
      await notice(page, "format-notice", "Compiled version approved.");
      await byTestId(page, "format-publish").click();
      await notice(page, "format-notice", "Format published.");
      await byTestId(page, "format-readiness").click();
      await notice(page, "format-readiness-state", "Ready to assemble.");
      await accessibleInBoth(page, null, "the published format");

      // A paper from the copy, reviewed and published.
      await page.getByRole("button", { name: "Back to papers" }).click();
      await byTestId(page, "new-paper").waitFor();
      await byTestId(page, "format").selectOption({ label: COPY_NAME });
      assert.match(
        await byTestId(page, "paper-title").inputValue(),
        /^XI Unit test \(25 marks\), \d{1,2} \w{3}$/,
      );
      await byTestId(page, "paper-title").fill(PAPER_TITLE);
      await byTestId(page, "create-paper").click();
      await notice(page, "papers-notice", "Paper built as a draft");
      const paperRow = byTestId(page, "paper-list")
        .locator("li")
        .filter({ hasText: PAPER_TITLE });
      await paperRow.getByRole("button").click();
      await byTestId(page, "paper-review-summary").waitFor();
      assert.match(
        await byTestId(page, "paper-review-summary").innerText(),
        /Class XI · 17 questions · 25 marks/,
      );
      await accessibleInBoth(page, null, "the paper review");
      await byTestId(page, "paper-review-publish").click();
      await notice(page, "papers-notice", "Paper published");

      // The class test, opening now, for the whole of XI-A.
      await go(page, "tests", "teacher-tests");
      await byTestId(page, "new-test-form").waitFor();
      await accessibleInBoth(page, null, "the class tests screen");
      await byTestId(page, "pick-paper").selectOption({
        label: `${PAPER_TITLE} · Class XI`,
      });
      await byTestId(page, "test-title").fill(TEST_TITLE);
      await byTestId(page, "test-next").click();
      await byTestId(page, "pick-class").selectOption("cls_11a");
      await byTestId(page, "recipient-mem_stu_1").waitFor();
      await accessibleInBoth(page, null, "the new-test form, step 2");
      await byTestId(page, "test-next").click();
      await byTestId(page, "opens-now").check();
      await notice(page, "schedule-summary", "Opens");
      await accessibleInBoth(page, null, "the new-test form, step 3");
      await byTestId(page, "create-test").click();
      await notice(page, "tests-notice", "Draft class test created");
      const row = page
        .locator('[data-testid^="assignment-"]')
        .filter({ hasText: TEST_TITLE });
      const assignmentId = (await row.getAttribute("data-testid")).slice(
        "assignment-".length,
      );
      // The confirmation is modal: it is checked in each language, opened afresh.
      for (const lang of ["mr", "en"]) {
        await setLanguage(page, lang);
        await byTestId(page, `publish-${assignmentId}`).click();
        await byTestId(page, "publish-test-confirm").waitFor();
        await assertAccessible(page, `the publish confirmation (${lang})`);
        if (lang === "mr") {
          await page.keyboard.press("Escape");
          await byTestId(page, "publish-test-confirm").waitFor({
            state: "detached",
          });
        }
      }
      await byTestId(page, "publish-test-confirm-confirm").click();
      await notice(page, "tests-notice", "Test published");

      // "Now" opens at the next minute but one; the student arrives two minutes later.
      await page.evaluate(() => window.__veridexDemo.advanceClock(120000));

      // The student finds it in Class tests, starts it and submits.
      await signOut(page);
      await choosePersona(page, "student");
      await go(page, "tests", "student-tests");
      const studentRow = byTestId(page, `test-${assignmentId}`);
      await studentRow.waitFor({ timeout: 15000 });
      assert.match(await studentRow.innerText(), new RegExp(TEST_TITLE));
      await studentRow.getByRole("button").click();
      await byTestId(page, "test-details").waitFor();
      await byTestId(page, "test-details")
        .locator(".vx-button--primary")
        .click();
      await byTestId(page, "exam").waitFor({ timeout: 15000 });
      await byTestId(page, "question-0").waitFor();
      await byTestId(page, "question-0")
        .locator("input")
        .first()
        .fill("SELECT");
      await byTestId(page, "submit-exam").click();
      await byTestId(page, "submit-confirm").waitFor();
      await byTestId(page, "submit-final").click();
      await byTestId(page, "receipt-summary").waitFor({ timeout: 15000 });

      // The teacher sees the attempt in the ledger and gives Aarav fifteen more minutes.
      await signOut(page);
      await choosePersona(page, "teacher");
      await go(page, "tests", "teacher-tests");
      await byTestId(page, `open-ledger-${assignmentId}`).click();
      const card = byTestId(page, "ledger-mem_stu_1");
      await card.waitFor({ timeout: 15000 });
      await card.getByText("Aarav Joshi").waitFor();
      await card
        .locator('[data-testid^="attempt-"]')
        .filter({ hasText: "Submitted" })
        .waitFor();
      assert.match(await card.innerText(), /0 of 1 attempt left/);
      await byTestId(page, "extend-mem_stu_1").click();
      await byTestId(page, "reason-mem_stu_1").selectOption("technical_issue");
      await accessibleInBoth(
        page,
        null,
        "the attempt ledger with the extension panel",
      );
      await byTestId(page, "confirm-extend-mem_stu_1").click();
      await card.getByText("Closes 15 min later").waitFor({ timeout: 15000 });

      // The administrator's list of every class test carries the new one.
      await signOut(page);
      await choosePersona(page, "school_admin");
      await go(page, "assessments", "admin-assessments");
      await byTestId(page, `admin-assessment-${assignmentId}`).waitFor({
        timeout: 15000,
      });
      await accessibleInBoth(page, null, "the assessments list");
    },
  );
});
