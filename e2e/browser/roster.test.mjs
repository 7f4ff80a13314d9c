import assert from "node:assert/strict";
import {
  after,
  afterEach,
  before,
  beforeEach,
  describe,
  test,
} from "node:test";
import {
  assertAccessible,
  byTestId,
  choosePersona,
  openNewSectionRoster,
  launchBrowser,
  openApp,
  startStaticServer,
} from "./harness.mjs";

let site;
let browser;
let app;

before(async () => {
  site = await startStaticServer();
});
after(() => site?.close());

beforeEach(async () => {
  browser = await launchBrowser();
  // The page reads what the test puts on the clipboard, as a paste from a spreadsheet does.
  await browser.context.grantPermissions(
    ["clipboard-read", "clipboard-write"],
    {
      origin: site.url,
    },
  );
  app = await openApp(browser.context, site.url);
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  assert.deepEqual(errors, [], "the page reported errors");
});

const FIRST = [
  "अनुष्का",
  "Aarav",
  "सई",
  "Ishaan",
  "मृणाल",
  "Tanvi",
  "ओंकार",
  "Vedant",
  "प्रथमेश",
  "Neha",
];
const LAST = [
  "पवार",
  "Joshi",
  "देशमुख",
  "Kale",
  "शिंदे",
  "Bhosale",
  "जाधव",
  "Gokhale",
  "मोरे",
  "Chavan",
];

// What a spreadsheet puts on the clipboard for a 500-student register: a heading row, tabs
// between cells, CRLF after every row, empty rows as their tabs, names half in Devanagari and
// dates as the cells show them, day first.
function spreadsheetClipboard() {
  const lines = ["Roll No.\tStudent name\tDate of birth"];
  for (let i = 1; i <= 500; i += 1) {
    const name = `${FIRST[i % 10]} ${LAST[Math.floor(i / 10) % 10]} ${i}`;
    const day = String((i % 28) + 1).padStart(2, "0");
    const month = String((i % 12) + 1).padStart(2, "0");
    const date = i % 2 === 0 ? `${day}/${month}/2009` : `${day}-${month}-2009`;
    lines.push(`${i}\t${name}\t${date}`);
    if (i % 100 === 0) lines.push("\t\t");
  }
  return `${lines.join("\r\n")}\r\n`;
}

describe("a school office's roster in Chromium", () => {
  test(
    "500 students pasted from a spreadsheet become accounts with slips naming class and roll",
    { timeout: 300000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");

      // A new section for the whole register.
      await openNewSectionRoster(page, "XI-D");
      assert.equal(
        await byTestId(page, "import-class")
          .locator("option:checked")
          .innerText(),
        "XI-D",
      );

      await page.evaluate(
        (text) => navigator.clipboard.writeText(text),
        spreadsheetClipboard(),
      );
      await byTestId(page, "import-rows").focus();
      await page.keyboard.press("Control+V");
      const read = byTestId(page, "import-read");
      await read
        .getByText("500 rows will be checked.")
        .waitFor({ timeout: 15000 });
      assert.match(
        await read.innerText(),
        /The heading line was skipped\. 5 empty rows were skipped\./,
      );
      assert.match(
        await byTestId(page, "import-dates").innerText(),
        /^500 dates of birth will be sent as YYYY-MM-DD, for example 02-02-2009 as 2009-02-02\./,
      );
      await assertAccessible(page, "the roster import with a pasted register");

      await byTestId(page, "import-stage").click();
      await byTestId(page, "import-check").click();
      await byTestId(page, "import-status")
        .getByText("Ready to create accounts")
        .waitFor({ timeout: 60000 });
      assert.equal(await byTestId(page, "import-blocked").count(), 0);
      await byTestId(page, "import-commit").click();
      await byTestId(page, "roster-commit-confirm")
        .getByText("Classroom: XI-D · 500 students")
        .waitFor();
      await byTestId(page, "roster-commit-confirm-confirm").click();
      await byTestId(page, "import-status")
        .getByText("Accounts created")
        .waitFor({ timeout: 60000 });

      await byTestId(page, "import-slips").click();
      await byTestId(page, "roster-slips-confirm-confirm").click();
      const slips = byTestId(page, "credential-slips");
      await slips.waitFor({ timeout: 60000 });
      assert.equal(await slips.locator(".vx-slip").count(), 500);
      assert.match(
        await byTestId(page, "slip-1").innerText(),
        /^Aarav पवार 1\nClass: XI-D · Roll 1\nUsername: /,
      );
      assert.equal(
        await byTestId(page, "slip-class-500").innerText(),
        "Class: XI-D · Roll 500",
      );
      await page.emulateMedia({ media: "print" });
      const printed = await page.evaluate(() => document.body.innerText);
      await page.emulateMedia({ media: "screen" });
      assert.ok(
        printed.includes("Class: XI-D · Roll 250"),
        "the print carries class and roll",
      );
    },
  );
});
