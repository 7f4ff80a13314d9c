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
  accessibleInBoth,
  assertAccessible,
  byTestId,
  choosePersona,
  launchBrowser,
  openApp,
  setLanguage,
  signOut,
  startStaticServer,
} from "./harness.mjs";

let site;
let browser;
let app;
let consoleLines;

before(async () => {
  site = await startStaticServer();
});
after(() => site?.close());

beforeEach(async () => {
  browser = await launchBrowser();
  app = await openApp(browser.context, site.url);
  consoleLines = [];
  app.page.on("console", (message) => consoleLines.push(message.text()));
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  assert.deepEqual(errors, [], "the page reported errors");
});

// Opens a sidebar entry, unfolding its group first when the group is closed.
async function openEntry(page, id, group) {
  const entry = byTestId(page, `nav-${id}`);
  if (group && !(await entry.isVisible())) {
    await byTestId(page, `nav-group-${group}`)
      .locator("button[aria-expanded]")
      .click();
  }
  await entry.click();
}

const FIVE = [
  "1, Kiran Pawar, 2010-02-11",
  "2, ऋतुजा माने, 2009-11-30",
  "3, Yash Kulkarni, 2010-05-19",
  "4, Aditi Sawant, 2010-01-07",
  "5, Harsh Gaikwad, 2009-03-02",
].join("\n");

describe("school administration in Chromium", () => {
  test(
    "the admin invites, grants access, creates a class, imports five students and prints their slips",
    { timeout: 240000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");
      await byTestId(page, "admin-stats").waitFor();
      await page.waitForFunction(() =>
        document
          .querySelector('[data-testid="admin-stat-students"]')
          ?.textContent?.startsWith("14"),
      );
      await accessibleInBoth(page, "admin-home", "the school overview");

      // People: invite a teacher, then give another teacher authoring rights with a reason.
      await openEntry(page, "people", "people");
      await byTestId(page, "member-mem_tch_2").waitFor();
      await accessibleInBoth(page, "admin-people", "people and invites");
      await byTestId(page, "invite-name").fill("Neha More");
      await byTestId(page, "invite-email").fill(
        " neha.more@sahyadri-jc.example ",
      );
      await byTestId(page, "invite-send").click();
      await page
        .getByText("Invitation sent to neha.more@sahyadri-jc.example")
        .waitFor();
      await byTestId(page, "invite-list").getByText("Neha More").waitFor();

      await byTestId(page, "access-mem_tch_2").click();
      await byTestId(page, "cap-content.author").check();
      await byTestId(page, "capability-preview")
        .getByText("Will grant: Author questions and formats")
        .waitFor();
      await assertAccessible(page, "the capability editor");
      await byTestId(page, "capability-reason").fill(
        "Sets the XII unit tests this term",
      );
      await byTestId(page, "capability-save").click();
      await byTestId(page, "capability-editor").waitFor({ state: "detached" });
      await byTestId(page, "access-mem_tch_2").click();
      assert.equal(
        await byTestId(page, "cap-content.author").isChecked(),
        true,
      );
      await page.getByRole("button", { name: "Cancel" }).click();

      // Classes: a new XI section this year.
      await openEntry(page, "classes", "people");
      await byTestId(page, "classes-11").waitFor();
      await accessibleInBoth(page, "admin-classes", "classes and sections");
      await byTestId(page, "class-name").fill("XI-C");
      await byTestId(page, "class-medium").selectOption("mr");
      await byTestId(page, "class-create").click();
      await page.getByText("XI-C created").waitFor();
      const section = byTestId(page, "classes-11").locator("li", {
        hasText: "XI-C",
      });
      await section.getByRole("button", { name: /Open roster/ }).click();

      // Roster: paste, check, validate, commit, request the slips and print them.
      await byTestId(page, "roster-import").waitFor();
      await byTestId(page, "roster-list")
        .or(page.getByText("No students in this class yet"))
        .waitFor();
      await accessibleInBoth(page, "admin-roster", "the roster");
      assert.equal(
        await byTestId(page, "import-class")
          .locator("option:checked")
          .innerText(),
        "XI-C",
      );
      await byTestId(page, "import-rows").fill(FIVE);
      await byTestId(page, "import-stage").click();
      await byTestId(page, "import-check").click();
      await byTestId(page, "import-status")
        .getByText("Ready to create accounts")
        .waitFor();
      await byTestId(page, "import-commit").click();
      await byTestId(page, "roster-commit-confirm")
        .getByText("Classroom: XI-C · 5 students")
        .waitFor();
      await byTestId(page, "roster-commit-confirm-confirm").click();
      await byTestId(page, "import-status")
        .getByText("Accounts created")
        .waitFor();
      await byTestId(page, "roster-list").getByText("Kiran Pawar").waitFor();
      await byTestId(page, "import-slips").click();
      await byTestId(page, "roster-slips-confirm")
        .getByText(/^5 accounts get new temporary passwords/)
        .waitFor();
      await byTestId(page, "roster-slips-confirm-confirm").click();
      const slips = byTestId(page, "credential-slips");
      await slips.waitFor();
      await assertAccessible(page, "the credential slips");
      const passwords = await slips
        .locator("code")
        .evaluateAll((codes) =>
          codes
            .map((code) => code.textContent)
            .filter((text) => /^\w{4}-\w{4}-\w{4}$/.test(text)),
        );
      assert.equal(passwords.length, 5);

      // Leaving before the slips are printed asks first.
      await byTestId(page, "nav-home").click();
      await byTestId(page, "leave-confirm").waitFor();
      await byTestId(page, "leave-confirm-cancel").click();
      await slips.waitFor();

      // The print shows the slips and nothing else of the page, under a neutral title.
      await page.evaluate(() => {
        window.__printTitles = [];
        window.print = () => window.__printTitles.push(document.title);
      });
      await byTestId(page, "slips-print").click();
      assert.deepEqual(await page.evaluate(() => window.__printTitles), [
        "Credential slips",
      ]);
      await page.emulateMedia({ media: "print" });
      const printed = await page.evaluate(() => document.body.innerText);
      await page.emulateMedia({ media: "screen" });
      for (const text of [
        "Kiran Pawar",
        "kiran.pawar",
        "ऋतुजा माने",
        ...passwords,
      ]) {
        assert.ok(printed.includes(text), `the print lacks ${text}`);
      }
      for (const text of [
        "Roster",
        "Check rows",
        "Passwords are shown once",
        "People and invites",
        "Print these slips",
      ]) {
        assert.ok(!printed.includes(text), `the print shows ${text}`);
      }

      // Once printed, leaving no longer asks; the page then holds no password anywhere.
      await byTestId(page, "nav-home").click();
      await byTestId(page, "admin-home").waitFor();
      assert.equal(await page.title(), "Veridex");
      const kept = await page.evaluate(async (secrets) => {
        const html = document.documentElement.outerHTML;
        const storage = [localStorage, sessionStorage].flatMap((area) =>
          Object.keys(area).map((key) => `${key}=${area.getItem(key)}`),
        );
        const store = await Promise.all(
          secrets.map((s) => window.__veridexDemo.storeHolds(s)),
        );
        return secrets.filter(
          (s, i) =>
            html.includes(s) ||
            storage.some((entry) => entry.includes(s)) ||
            store[i] ||
            document.title.includes(s),
        );
      }, passwords);
      assert.deepEqual(kept, []);
      assert.deepEqual(
        consoleLines.filter((line) => passwords.some((p) => line.includes(p))),
        [],
      );

      // The student persona is unaffected.
      await signOut(page);
      await choosePersona(page, "student");
      assert.equal(
        await byTestId(page, "app-frame").getAttribute("data-role"),
        "student",
      );
      assert.equal(
        await page.evaluate(
          (secrets) =>
            secrets.some((s) => document.documentElement.outerHTML.includes(s)),
          passwords,
        ),
        false,
      );
    },
  );
});
