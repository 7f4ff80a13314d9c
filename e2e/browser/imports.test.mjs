import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  accessibleInBoth,
  byTestId,
  choosePersona,
  go,
  launchBrowser,
  openApp,
  startStaticServer,
} from "./harness.mjs";

// Workbooks as a teacher's spreadsheet program writes them: a merged title on row 1, the
// headers on row 2, then one question a row. Large enough that the reading library would inflate
// the sheet in a worker, which the host's content policy (served here too) does not allow.
const TITLE = "Unit test questions — XI";
const SHEET = "Unit test";

function writeWorkbook(path, rows) {
  const python = existsSync("/usr/bin/python3")
    ? "/usr/bin/python3"
    : "python3";
  const script = `
import sys
from openpyxl import Workbook
rows = int(sys.argv[2])
chapters = ["xi-c1-basics-of-it", "xi-c2-introduction-to-dbms", "xi-c3-impressive-web-designing", "xi-c4-cyber-law"]
wb = Workbook()
ws = wb.active
ws.title = ${JSON.stringify(SHEET)}
ws.append([${JSON.stringify(TITLE)}])
ws.merge_cells("A1:H1")
ws.append(["Sr No", "Chapter", "Question Type", "Marks", "Question", "Option A", "Option B", "Option C", "Option D", "Answer", "Explanation", "Rights"])
for i in range(rows):
    chapter = chapters[i % 4]
    if i % 2 == 0:
        ws.append([f"Q{i + 1}", chapter, "true or false", 1, f"Statement {i + 1}: a byte holds eight bits in this computer.", None, None, None, None, "true", "Eight bits make one byte.", "school"])
    else:
        ws.append([f"Q{i + 1}", chapter, "single choice", 1, f"Question {i + 1}: which of these stores data permanently?", "RAM", "Hard disk", "Cache", "Register", "b", "A hard disk keeps data without power.", "school"])
wb.save(sys.argv[1])
`;
  execFileSync(python, ["-c", script, path, String(rows)]);
  return path;
}

// A workbook as teachers share one: a "Read me" sheet first, two unit sheets (this year's and
// last year's), a hidden sheet of answers, and an answer the spreadsheet turned into a date.
function writeSharedWorkbook(path) {
  const python = existsSync("/usr/bin/python3")
    ? "/usr/bin/python3"
    : "python3";
  const script = `
import sys, datetime
from openpyxl import Workbook
head = ["Sr No", "Chapter", "Question Type", "Question", "Answer", "Rights"]
wb = Workbook()
readme = wb.active
readme.title = "Read me"
readme.append(["How to fill this workbook"])
readme.append(["One question a row on a unit sheet. The answers sheet is for teachers only."])
unit = wb.create_sheet("Unit 4")
unit.append(head)
unit.append(["U1", "xi-c4-cyber-law", "true or false", "A phishing mail pretends to come from your bank.", "true", "school"])
unit.append(["U2", "xi-c4-cyber-law", "fill in the blank", "A nibble is ____ of a byte.", datetime.date(2026, 1, 2), "school"])
unit["E3"].number_format = "d-mmm"
unit.append(["U3", "xi-c4-cyber-law", "true or false", "An OTP may be shared with a bank caller.", "false", "school"])
old = wb.create_sheet("Unit 4 (old)")
old.append(head)
old.append(["O1", "xi-c4-cyber-law", "true or false", "Last year: a firewall filters network traffic.", "true", "school"])
old.append(["O2", "xi-c4-cyber-law", "true or false", "Last year: spam is always harmless.", "false", "school"])
answers = wb.create_sheet("Answers")
answers.append(["Sr No", "Answer"])
answers.append(["U1", "true"])
answers.sheet_state = "hidden"
wb.save(sys.argv[1])
`;
  execFileSync(python, ["-c", script, path]);
  return path;
}

let site;
let browser;
let app;
let dir;

before(async () => {
  site = await startStaticServer(undefined, { hostPolicy: true });
  dir = await mkdtemp(join(tmpdir(), "vx-e2e-imports-"));
  browser = await launchBrowser();
  app = await openApp(browser.context, site.url);
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
});

after(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  await site?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
  assert.deepEqual(errors, [], "the page reported errors");
});

async function upload(page, path) {
  await go(page, "library", "teacher-library");
  await byTestId(page, "import-file").setInputFiles(path);
  await byTestId(page, "import-rights").selectOption("school_original");
  await byTestId(page, "upload-submit").click();
}

const heading = (page, name) =>
  page.getByRole("heading", { name }).waitFor({ timeout: 60000 });

describe("question imports of real spreadsheets in Chromium", () => {
  test(
    "a titled 5,000-row workbook reaches the dry run, and one row more is refused as too many",
    { timeout: 300000 },
    async () => {
      const { page } = app;
      const full = writeWorkbook(join(dir, "Unit test XI.xlsx"), 5000);
      const over = writeWorkbook(join(dir, "Unit test XI, all.xlsx"), 5001);
      await choosePersona(page, "teacher");

      await upload(page, full);
      await heading(page, "Import: Uploaded, confirm columns");
      assert.equal(
        await byTestId(page, `header-row-${SHEET}`).innerText(),
        "Column names were read from row 2 of this sheet.",
      );
      const card = byTestId(page, `mapping-${SHEET}`);
      assert.equal(
        await card.getByLabel("Question text").inputValue(),
        "Question",
      );
      assert.equal(await card.getByLabel("Chapter").inputValue(), "Chapter");
      await accessibleInBoth(page, null, "the column matching");

      await byTestId(page, "save-mapping").click();
      await byTestId(page, "import-notice")
        .getByText("Column matching saved. Run the dry run next.")
        .waitFor({ timeout: 60000 });
      await byTestId(page, "dry-run").click();
      await heading(page, "Import: Dry run ready");
      const totals = byTestId(page, "import-totals");
      assert.match(await totals.innerText(), /Rows received\s+5000/);
      const first = byTestId(page, "import-rows").locator("li").first();
      assert.match(await first.innerText(), new RegExp(`${SHEET}!3`));

      await upload(page, over);
      await heading(page, "Import: File rejected");
      assert.equal(
        await byTestId(page, "import-failure").innerText(),
        "The file has too many rows. Split it into smaller imports.",
      );
      assert.equal(await page.getByText(/You are offline/).count(), 0);
    },
  );

  test(
    "a shared workbook: only the shown question sheets are offered, the teacher reads one, and a date in an answer is flagged",
    { timeout: 300000 },
    async () => {
      const { page } = app;
      if (!(await byTestId(page, "sidebar").isVisible()))
        await choosePersona(page, "teacher");
      await upload(
        page,
        writeSharedWorkbook(join(dir, "Cyber law, shared.xlsx")),
      );
      await heading(page, "Import: Uploaded, confirm columns");
      const sheets = page.getByRole("group", { name: "Sheets to read" });
      assert.deepEqual(await sheets.locator("label").allInnerTexts(), [
        "Unit 4: 3 rows",
        "Unit 4 (old): 2 rows",
      ]);
      assert.equal(await byTestId(page, "mapping-Read me").count(), 0);
      assert.equal(await byTestId(page, "mapping-Answers").count(), 0);
      await accessibleInBoth(page, "import-sheets", "the choice of sheets");

      await sheets.getByLabel("Unit 4 (old): 2 rows").uncheck();
      assert.equal(await byTestId(page, "mapping-Unit 4 (old)").count(), 0);
      await byTestId(page, "save-mapping").click();
      await byTestId(page, "import-notice")
        .getByText("Column matching saved. Run the dry run next.")
        .waitFor({ timeout: 60000 });
      await byTestId(page, "dry-run").click();
      await heading(page, "Import: Dry run ready");
      const rows = byTestId(page, "import-rows").locator("li");
      assert.equal(await rows.count(), 3);
      const dated = rows.filter({ hasText: "A nibble is ____ of a byte." });
      assert.match(
        await dated.innerText(),
        /Correct answer: A value is not in the allowed list\./,
      );
      assert.match(await dated.innerText(), /Needs fixes/);
      assert.equal(await rows.filter({ hasText: "Last year" }).count(), 0);
    },
  );
});
