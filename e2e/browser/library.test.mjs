import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  after,
  afterEach,
  before,
  beforeEach,
  describe,
  test,
} from "node:test";
import {
  accessibleInBoth,
  assertAccessible,
  byTestId,
  choosePersona,
  launchBrowser,
  openApp,
  setLanguage,
  startStaticServer,
} from "./harness.mjs";

let site;
let browser;
let app;
let files;

// A workbook written by a spreadsheet library other than the one the demo reads with, and a CSV
// saved with a byte-order mark, as spreadsheet programs do.
async function makeFixtures(dir) {
  const xlsx = join(dir, "Unit 3 questions.xlsx");
  const python = existsSync("/usr/bin/python3")
    ? "/usr/bin/python3"
    : "python3";
  const script = `
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Web designing"
ws.append(["Sr No", "Chapter", "Question Type", "Marks", "Question", "Option A", "Option B", "Option C", "Option D", "Answer", "Explanation"])
ws.append(["W1", "xi-c3-impressive-web-designing", "single choice", 1, "Which tag makes text bold?", "<b>", "<i>", "<u>", "<p>", "a", "<b> makes text bold."])
ws.append(["W2", "xi-c3-impressive-web-designing", "true or false", 1, "The <title> tag appears inside <body>.", None, None, None, None, "false", "<title> belongs in <head>."])
ws.append(["W3", "xi-c1-basics-of-it", "single choice", 1, "Which of the following is an open source operating system?", "Windows 10", "Ubuntu", "macOS", "iOS", "b", "Ubuntu is free and open source."])
wb.create_sheet("Notes")
wb.save(${JSON.stringify(xlsx)})
`;
  execFileSync(python, ["-c", script]);
  const csv = join(dir, "cyber-law.csv");
  const text = [
    "Chapter,Type,Question,Answer,Explanation",
    "xi-c4-cyber-law,true or false,Sharing an OTP with a caller from the bank is safe.,false,Banks never ask for an OTP.",
    "xi-c4-cyber-law,fill in the blank,Sending fake messages to steal passwords is called ____.,phishing,Phishing lures people into giving away details.",
  ].join("\r\n");
  await writeFile(
    csv,
    Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text, "utf8")]),
  );
  return { xlsx, csv };
}

before(async () => {
  site = await startStaticServer();
  files = await mkdtemp(join(tmpdir(), "vx-e2e-library-"));
});
after(async () => {
  await site?.close();
  if (files) await rm(files, { recursive: true, force: true });
});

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

async function openEntry(page, id, group) {
  const entry = byTestId(page, `nav-${id}`);
  if (group && !(await entry.isVisible())) {
    await byTestId(page, `nav-group-${group}`)
      .locator("button[aria-expanded]")
      .click();
  }
  await entry.click();
}

// Uploads a file from the library and confirms its columns, ready for a dry run.
async function uploadAndMatch(page, path) {
  await openEntry(page, "library", "bank");
  await byTestId(page, "upload-import").waitFor();
  await byTestId(page, "import-file").setInputFiles(path);
  await byTestId(page, "import-rights").selectOption("school_original");
  await byTestId(page, "upload-submit").click();
  await page
    .getByRole("heading", { name: "Import: Uploaded, confirm columns" })
    .waitFor({ timeout: 20000 });
  await byTestId(page, "save-mapping").click();
  await byTestId(page, "import-notice")
    .getByText("Column matching saved. Run the dry run next.")
    .waitFor();
  await byTestId(page, "dry-run").click();
  await byTestId(page, "import-rows").waitFor();
}

describe("question library in Chromium", () => {
  test(
    "the teacher writes, sends and reviews questions, imports a workbook and a CSV, and undoes an import",
    { timeout: 300000 },
    async () => {
      const { page } = app;
      const fixtures = await makeFixtures(files);
      await choosePersona(page, "teacher");

      // The bank and a new question of her own.
      await openEntry(page, "questions", "bank");
      await byTestId(page, "question-q_review_other").waitFor({
        timeout: 20000,
      });
      await accessibleInBoth(page, "question-bank", "the question bank");
      await byTestId(page, "new-question").click();
      await byTestId(page, "question-chapter").waitFor();
      await accessibleInBoth(
        page,
        "new-question-form",
        "the new-question form",
      );
      await page.waitForFunction(
        () =>
          !document
            .querySelector('[data-testid="question-chapter"]')
            ?.hasAttribute("disabled"),
      );
      await byTestId(page, "question-chapter").selectOption(
        "xi-c2-introduction-to-dbms",
      );
      await byTestId(page, "printed-instruction").fill(
        "Multiple choice, one correct answer.",
      );
      await byTestId(page, "question-stem").fill(
        "Which SQL clause sorts the rows of a result?",
      );
      for (const [id, text] of [
        ["a", "GROUP BY"],
        ["b", "ORDER BY"],
        ["c", "WHERE"],
        ["d", "HAVING"],
      ])
        await byTestId(page, `option-${id}`).fill(text);
      await byTestId(page, "correct").getByLabel("B", { exact: true }).check();
      await byTestId(page, "question-explanation").fill(
        "ORDER BY sorts ascending by default; add DESC for descending.",
      );
      await byTestId(page, "board-lint")
        .getByText("This item follows the Board pattern.")
        .waitFor();
      await byTestId(page, "save-question").click();
      await byTestId(page, "question-detail").waitFor();
      await byTestId(page, "submit-review").waitFor();
      await accessibleInBoth(page, "question-detail", "the question detail");
      await byTestId(page, "submit-review").click();
      await byTestId(page, "question-notice")
        .getByText("Sent for review")
        .waitFor();
      // The school lets authors approve their own: she may publish it herself.
      await byTestId(page, "publish-question").waitFor();

      // Another teacher's question: approve it, then publish it.
      await page.getByRole("button", { name: "Back to question bank" }).click();
      await byTestId(page, "question-q_review_other").click();
      await byTestId(page, "review-panel").waitFor();
      await byTestId(page, "review-comment").fill("Clear and correct.");
      await byTestId(page, "review-approved").click();
      await byTestId(page, "question-notice")
        .getByText("Review saved")
        .waitFor();
      await byTestId(page, "publish-question").click();
      await byTestId(page, "question-notice")
        .getByText("Question published")
        .waitFor();
      await byTestId(page, "question-state")
        .getByText(/Published/)
        .waitFor();

      // The library, then a workbook with a probable duplicate to decide.
      await openEntry(page, "library", "bank");
      await byTestId(page, "import-list").waitFor();
      await accessibleInBoth(page, "teacher-library", "the library");
      await uploadAndMatch(page, fixtures.xlsx);
      assert.equal(
        await byTestId(page, "import-summary").innerText(),
        "File upload · XI · XLSX",
      );
      await accessibleInBoth(page, "import-detail", "the import detail");
      await byTestId(page, "import-pending")
        .getByText("1 row needs a choice before you can create drafts.")
        .waitFor();
      const probable = byTestId(page, "import-rows").locator("li", {
        hasText: "Which of the following is an open source operating system?",
      });
      await probable
        .getByRole("button", { name: "Keep as a separate question" })
        .click();
      await byTestId(page, "import-pending").waitFor({ state: "detached" });
      await byTestId(page, "commit-import").click();
      await byTestId(page, "import-notice")
        .getByText(
          "3 drafts created, 0 new versions, 0 rows skipped. They wait for the usual review.",
        )
        .waitFor();

      // The new drafts are in the bank.
      await openEntry(page, "questions", "bank");
      await byTestId(page, "question-search").fill("Which tag makes text bold");
      const drafted = byTestId(page, "question-bank").locator("li", {
        hasText: "Which tag makes text bold?",
      });
      await drafted.getByText("Draft").waitFor();

      // A CSV with a byte-order mark, committed and then undone after confirming.
      await uploadAndMatch(page, fixtures.csv);
      assert.equal(
        await byTestId(page, "import-summary").innerText(),
        "File upload · XI · CSV",
      );
      await byTestId(page, "commit-import").click();
      await byTestId(page, "import-notice")
        .getByText(/^2 drafts created/)
        .waitFor();
      await byTestId(page, "rollback-preview").click();
      await byTestId(page, "rollback")
        .getByText("Remove draft")
        .first()
        .waitFor();
      await byTestId(page, "rollback-import").click();
      await byTestId(page, "rollback-confirm").waitFor();
      await assertAccessible(page, "the undo confirmation");
      await byTestId(page, "rollback-confirm-confirm").click();
      await byTestId(page, "import-notice")
        .getByText("Import undone.")
        .waitFor();
      await page.getByRole("heading", { name: "Import: Undone" }).waitFor();
    },
  );
});
