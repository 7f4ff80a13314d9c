import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import {
  accessibleInBoth,
  appPerFile,
  assertAccessible,
  byTestId,
  choosePersona,
  openNewSectionRoster,
} from "./harness.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const app = appPerFile();
let files;

// The register as a spreadsheet library writes it, and the CSV a spreadsheet saves from it.
before(() => {
  const dir = mkdtempSync(join(tmpdir(), "vx-register-"));
  const python = existsSync("/usr/bin/python3")
    ? "/usr/bin/python3"
    : "python3";
  const xlsx = join(dir, "register.xlsx");
  const csv = join(dir, "register.csv");
  execFileSync(python, [join(here, "make_roster_workbook.py"), xlsx, csv]);
  files = { dir, xlsx, csv };
});
after(() => files && rmSync(files.dir, { recursive: true, force: true }));

// Checks and validates what the box holds; every row must be ready for an account.
async function checkAll(page) {
  await byTestId(page, "import-stage").click();
  await byTestId(page, "import-check").click();
  await byTestId(page, "import-status")
    .getByText("Ready to create accounts")
    .waitFor({ timeout: 60000 });
  assert.equal(await byTestId(page, "import-blocked").count(), 0);
  await byTestId(page, "import-commit").click();
  await byTestId(page, "roster-commit-confirm")
    .getByText("Classroom: XI-E · 500 students")
    .waitFor();
  await byTestId(page, "roster-commit-confirm-cancel").click();
}

describe("a register kept in a spreadsheet, in Chromium", () => {
  test(
    "the workbook and its CSV export both give the 500 students, past the hidden lookups, the merged title and d-mmm-yy dates",
    { timeout: 300000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");
      await openNewSectionRoster(page, "XI-E");

      // The workbook: its hidden first sheet is never read; the register, the first shown sheet,
      // fills the box, and the office may choose the other shown sheet instead.
      await byTestId(page, "import-file").setInputFiles(files.xlsx);
      await byTestId(page, "import-file-read")
        .getByText(
          'Rows from the sheet XI-E register of register.xlsx are in the box. Check them, then select "Check rows".',
        )
        .waitFor({ timeout: 30000 });
      const sheets = page.getByRole("group", {
        name: "Sheet to read (hidden sheets are left out)",
      });
      assert.deepEqual(await sheets.locator("label").allInnerTexts(), [
        "XI-E register: 500 rows",
        "Left in June: 3 rows",
      ]);
      assert.ok(await sheets.getByLabel("XI-E register: 500 rows").isChecked());
      await accessibleInBoth(
        page,
        "import-sheets",
        "the roster import's choice of sheets",
      );
      await sheets.getByLabel("Left in June: 3 rows").check();
      await byTestId(page, "import-read")
        .getByText("3 rows will be checked. The heading line was skipped.")
        .waitFor();
      await sheets.getByLabel("XI-E register: 500 rows").check();
      const box = (await byTestId(page, "import-rows").inputValue()).split(
        "\n",
      );
      assert.equal(box.length, 502);
      assert.equal(
        box[0],
        "Sahyadri Junior College, Pune: Class XI-E register 2026-27\t\t",
      );
      assert.equal(box[2], "1\tAarav पवार 1\t2009-10-08");
      const read = byTestId(page, "import-read");
      assert.equal(
        await read.locator("p").first().innerText(),
        "500 rows will be checked. The headings on line 2 and the title line above them were skipped.",
      );
      // Date cells arrive as days: nothing to convert.
      assert.equal(await byTestId(page, "import-dates").count(), 0);
      await assertAccessible(page, "the roster import with a workbook read");
      await checkAll(page);

      // Its CSV export: the same title and headings, and the dates as the cells showed them.
      await byTestId(page, "import-file").setInputFiles(files.csv);
      await byTestId(page, "import-file-read")
        .getByText("Rows from register.csv are in the box.", { exact: false })
        .waitFor({ timeout: 30000 });
      assert.equal(
        await read.locator("p").first().innerText(),
        "500 rows will be checked. The headings on line 2 and the title line above them were skipped.",
      );
      const dates = byTestId(page, "import-dates");
      assert.equal(
        await dates.locator("summary").innerText(),
        "500 dates of birth will be sent as YYYY-MM-DD, for example 8-Oct-09 as 2009-10-08.",
      );
      const yy = String(new Date().getFullYear() % 100).padStart(2, "0");
      assert.equal(
        await byTestId(page, "import-date-pivot").innerText(),
        `Two-digit years from 00 to ${yy} are read as 2000 to 20${yy}, later ones as 19xx.`,
      );
      await dates.locator("summary").click();
      await dates.getByText("Row 500: 5-Aug-10 as 2010-08-05").waitFor();
      await assertAccessible(page, "the roster import with a CSV export read");
      await checkAll(page);
    },
  );
});
