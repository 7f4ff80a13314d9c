import assert from "node:assert/strict";
import {
  after,
  afterEach,
  before,
  beforeEach,
  describe,
  test,
} from "node:test";
import { deflateSync } from "node:zlib";
import {
  accessibleInBoth,
  assertAccessible,
  byTestId,
  choosePersona,
  go,
  launchBrowser,
  openApp,
  setLanguage,
  signOut,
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
  app = await openApp(browser.context, site.url);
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
  if (!(await entry.isVisible())) {
    await byTestId(page, `nav-group-${group}`)
      .locator("button[aria-expanded]")
      .click();
  }
  await entry.click();
}

// A real PNG of the given size, one colour, made here so the flow needs no sample file.
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const line = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) line.set([0x1f, 0x6f, 0x8b], 1 + x * 3);
    rows.push(line);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// The school brand's logo in the frame, once it shows one.
async function brandLogo(page) {
  const logo = page.locator(".vx-school-brand__logo").first();
  await logo.waitFor();
  return logo.evaluate((img) => ({
    src: img.getAttribute("src"),
    loaded: img.complete && img.naturalWidth,
  }));
}

describe("school administration: years, profile, consent and privacy in Chromium", () => {
  test(
    "the admin adds a year, previews and commits a rollover, and the students sit in their new classes",
    { timeout: 180000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");
      await byTestId(page, "admin-readiness").waitFor();
      assert.equal(
        await byTestId(page, "readiness-year").getByText("Done").count(),
        1,
      );

      await openEntry(page, "years", "setup");
      await byTestId(page, "rollover-from").waitFor();
      await accessibleInBoth(page, "admin-years", "the years screen");

      // An end before the start keeps the form shut; a sound year is added as planned.
      await byTestId(page, "year-label").fill(" 2028-29 ");
      await byTestId(page, "year-start").fill("2028-06-12");
      await byTestId(page, "year-end").fill("2028-05-01");
      assert.equal(await byTestId(page, "year-save").isDisabled(), true);
      await byTestId(page, "year-end").fill("2029-04-28");
      await byTestId(page, "year-save").click();
      const added = byTestId(page, "year-list").locator(
        '[data-status="planned"]',
        { hasText: "2028-29" },
      );
      await added.waitFor();

      // From the current year into the earliest later planned one.
      assert.equal(
        await byTestId(page, "rollover-from")
          .locator("option:checked")
          .innerText(),
        "2026-27",
      );
      assert.equal(
        await byTestId(page, "rollover-to")
          .locator("option:checked")
          .innerText(),
        "2027-28",
      );
      await byTestId(page, "rollover-map-cls_11a").selectOption("cls_2027_12a");
      await byTestId(page, "rollover-map-cls_11b").selectOption("cls_2027_12a");
      await byTestId(page, "rollover-preview-btn").click();
      // The seeded year is in mid-term: its open tests and unmarked results keep the commit shut.
      await byTestId(page, "rollover-open-work")
        .getByText("XI · XI-A: Class test: HTML, SQL and PHP is still open for Students")
        .waitFor();
      assert.equal(await byTestId(page, "rollover-commit").isDisabled(), true);
      await page.evaluate(() => window.__veridexDemo.finishTheYear());
      await byTestId(page, "rollover-preview-btn").click();
      await byTestId(page, "rollover-open-work").waitFor({ state: "detached" });
      const preview = byTestId(page, "rollover-preview");
      await preview.waitFor();
      await preview
        .locator("li", { hasText: "Aarav Joshi" })
        .getByText("Promoted to the next class")
        .waitFor();
      await preview
        .locator("li", { hasText: "Riya Patwardhan" })
        .getByText("Graduates")
        .waitFor();
      // Two sections merge: XI-B's roll numbers continue after XI-A's, before anything is done.
      await preview
        .locator("li", { hasText: "Vedant Kale" })
        .getByText("Roll 1 becomes roll 5")
        .waitFor();
      await assertAccessible(page, "the rollover preview");

      await byTestId(page, "rollover-commit").click();
      const confirm = byTestId(page, "rollover-confirm");
      await confirm.getByText("A rollover cannot be undone").waitFor();
      await assertAccessible(page, "the rollover confirmation");
      await byTestId(page, "rollover-confirm-confirm").click();
      await byTestId(page, "rollover-committed")
        .getByText("Rollover committed: 8 new enrollments.")
        .waitFor();
      assert.equal(await byTestId(page, "rollover-commit").isDisabled(), true);
      await byTestId(page, "year-ay_2027")
        .and(page.locator('[data-status="current"]'))
        .waitFor();
      await byTestId(page, "year-ay_2026")
        .and(page.locator('[data-status="closed"]'))
        .waitFor();

      // The new year's XII-A now holds last year's XI students.
      await openEntry(page, "classes", "people");
      const section = byTestId(page, "classes-12").locator("li", {
        hasText: "XII-A",
      });
      await section.getByRole("button", { name: /Open roster/ }).click();
      const roster = byTestId(page, "roster-list");
      await roster.getByText("Aarav Joshi").waitFor();
      await roster.getByText("Tanvi Bhosale").waitFor();
      assert.equal(await roster.getByText("Riya Patwardhan").count(), 0);
      const rolls = await roster
        .locator('[data-testid^="student-"]')
        .evaluateAll((rows) =>
          rows.map((row) => /Roll (\d+)/.exec(row.textContent)?.[1]).sort((a, b) => a - b),
        );
      assert.deepEqual(rolls, ["1", "2", "3", "4", "5", "6", "7", "8"]);

      // Those who graduated are no longer active students of the school.
      await openEntry(page, "home");
      await byTestId(page, "readiness-students")
        .getByText("8 active Students")
        .waitFor();
    },
  );

  test(
    "the admin uploads a logo that the teacher's brand shows too, and settings ask before widening what teachers see",
    { timeout: 180000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");
      await openEntry(page, "schoolProfile", "setup");
      await byTestId(page, "profile-form").waitFor();
      await accessibleInBoth(page, "school-profile", "the school profile");

      // A GIF is refused before anything is sent, and the typed details stay.
      await byTestId(page, "profile-district").fill("Pune City");
      await byTestId(page, "profile-logo-file").setInputFiles({
        name: "logo.gif",
        mimeType: "image/gif",
        buffer: Buffer.from("GIF89a"),
      });
      await page.getByText("This file type is not allowed.").waitFor();

      await byTestId(page, "profile-logo-file").setInputFiles({
        name: "logo.png",
        mimeType: "image/png",
        buffer: png(64, 64),
      });
      await byTestId(page, "profile-saved")
        .getByText("Logo updated. Everyone in your school sees it now.")
        .waitFor();
      assert.equal(
        await byTestId(page, "profile-district").inputValue(),
        "Pune City",
      );
      const adminLogo = await brandLogo(page);
      assert.match(adminLogo.src, /^blob:/);
      assert.equal(adminLogo.loaded, 64);
      await byTestId(page, "profile-logo-remove").waitFor();

      await openEntry(page, "schoolSettings", "setup");
      await byTestId(page, "settings-flags").waitFor();
      await accessibleInBoth(page, "admin-settings", "the school settings");
      const wasOn =
        (await byTestId(page, "toggle-practiceDetailVisible").getAttribute(
          "aria-checked",
        )) === "true";
      if (!wasOn) {
        await byTestId(page, "toggle-practiceDetailVisible").click();
        await byTestId(page, "setting-confirm").waitFor();
        await assertAccessible(page, "the settings confirmation");
        await byTestId(page, "setting-confirm-confirm").click();
        await page.getByText("Settings saved").waitFor();
        await page.waitForFunction(
          () =>
            document
              .querySelector('[data-testid="toggle-practiceDetailVisible"]')
              ?.getAttribute("aria-checked") === "true",
        );
      }

      await signOut(page);
      await choosePersona(page, "teacher");
      const teacherLogo = await brandLogo(page);
      assert.match(teacherLogo.src, /^blob:/);
      assert.equal(teacherLogo.loaded, 64);
    },
  );

  test(
    "the admin records a guardian's consent and completes a name correction",
    { timeout: 180000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "school_admin");
      await openEntry(page, "consent", "people");
      await byTestId(page, "consent-list").waitFor();
      await accessibleInBoth(page, "admin-consent", "the consent ledger");

      const row = byTestId(page, "consent-mem_stu_3");
      await row.getByText("Consent pending").waitFor();
      await row.getByRole("button", { name: "Record consent" }).click();
      const form = byTestId(page, "consent-record");
      await form.waitFor();
      await byTestId(page, "consent-guardian").fill("Milind Gokhale");
      await byTestId(page, "consent-mobile").fill("98220-11185");
      // The form opens on a mother's signed form; a hyphenated mobile is not taken.
      assert.equal(
        await byTestId(page, "consent-relationship")
          .locator("option:checked")
          .innerText(),
        "Mother",
      );
      assert.equal(
        await byTestId(page, "consent-method")
          .locator("option:checked")
          .innerText(),
        "Signed form",
      );
      await byTestId(page, "consent-relationship").selectOption("father");
      assert.equal(
        await byTestId(page, "consent-record-save").isDisabled(),
        true,
      );
      await byTestId(page, "consent-mobile").fill("9822011185");
      await assertAccessible(page, "the consent form");
      await byTestId(page, "consent-record-save").click();
      await form.waitFor({ state: "detached" });
      await row.getByText("Consent recorded").waitFor();
      await row.getByText("******1185").waitFor();
      assert.equal(
        await page.evaluate(() =>
          document.documentElement.outerHTML.includes("9822011185"),
        ),
        false,
        "the full mobile stays on the page",
      );

      await openEntry(page, "privacy", "setup");
      await byTestId(page, "privacy-list").waitFor();
      await accessibleInBoth(page, "admin-privacy", "the privacy requests");
      const request = byTestId(page, "privacy-dreq_2");
      await request.getByText("अनुष्का प्रकाश पवार", { exact: false }).waitFor();
      await request.getByRole("button", { name: "Complete" }).click();
      await byTestId(page, "privacy-decision").waitFor();
      await assertAccessible(page, "the decision form");
      await byTestId(page, "privacy-reason").fill(
        "Checked against the school leaving certificate.",
      );
      await byTestId(page, "privacy-save").click();
      await byTestId(page, "privacy-decision").waitFor({ state: "detached" });
      await request.getByText("Completed").waitFor();
    },
  );

  test(
    "the admin's reports, headed by the school's print mark, pass the accessibility check in the dark theme",
    { timeout: 120000 },
    async () => {
      const { page } = app;
      await page.evaluate(() => localStorage.setItem("vx-desktop-appearance", "dark"));
      await page.reload();
      await byTestId(page, "welcome").waitFor({ timeout: 15000 });
      await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
      await choosePersona(page, "school_admin");
      await go(page, "reports", "admin-reports");
      await byTestId(page, "admin-reports").locator(".vx-brand-header").waitFor();
      await accessibleInBoth(page, "admin-reports", "the reports in the dark theme");
    },
  );
});
