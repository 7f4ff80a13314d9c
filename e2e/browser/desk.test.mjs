import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";
import { accessibleInBoth, assertAccessible, byTestId, choosePersona, launchBrowser, openApp, startStaticServer } from "./harness.mjs";

// The student's desk in the demo school: the XI-A journal, practicals, the school's videos and
// the home. Nothing here may reach the internet: every request off the loopback is refused and
// written down.

let site;
let browser;
let app;
let offsite;

before(async () => {
  site = await startStaticServer();
});
after(() => site?.close());

beforeEach(async () => {
  browser = await launchBrowser();
  offsite = [];
  await browser.context.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === "127.0.0.1") return route.continue();
    offsite.push(url.href);
    return route.abort();
  });
  app = await openApp(browser.context, site.url);
  await byTestId(app.page, "welcome").waitFor({ timeout: 15000 });
  await choosePersona(app.page, "student");
});

afterEach(async () => {
  const errors = app?.errors ?? [];
  await browser?.close();
  assert.deepEqual(errors, [], "the page reported errors");
});

async function open(page, entry, screen) {
  await byTestId(page, `nav-${entry}`).click();
  await byTestId(page, screen).waitFor({ timeout: 10000 });
}

async function inMarathi(page) {
  await byTestId(page, "appbar-lang-mr").click();
  await page.waitForFunction(() => document.documentElement.lang === "mr");
}

describe("the student's desk in Chromium", () => {
  test("writes a journal entry that waits for review, and downloads the journal as the service gives it", { timeout: 90000 }, async () => {
    const { page } = app;
    await open(page, "journal", "journal-cls_11a");
    const card = byTestId(page, "journal-cls_11a");
    await assertAccessible(page, "the journal");

    const sop = await byTestId(page, "journal-sop").inputValue();
    assert.equal(sop, "xi-sop-daily-computing-sop3", "the first open SOP without an entry");
    await byTestId(page, "journal-evidence").fill("Marks sheet with =SUM and =AVERAGE; निकाल =IF ने काढला.");
    await byTestId(page, "journal-save").click();
    await card.getByText("Daily computing · SOP 3 — Waiting for review").waitFor({ timeout: 10000 });
    assert.match(await byTestId(page, "journal-progress").innerText(), /2 waiting for review/);

    const [download] = await Promise.all([page.waitForEvent("download"), byTestId(page, "journal-export-cls_11a").click()]);
    assert.equal(download.suggestedFilename(), "journal-cls_11a.csv");
    const saved = await readFile(await download.path());
    const served = await page.evaluate(() => window.__veridexDemo.journalCsv("cls_11a"));
    assert.ok(served.includes("निकाल =IF ने काढला."), "the new entry is in the export");
    assert.deepEqual(saved, Buffer.from(served, "utf8"));
    await card.getByRole("status").waitFor();

    await inMarathi(page);
    await assertAccessible(page, "the journal in Marathi");
  });

  test("submits practical evidence through the confirmation", { timeout: 90000 }, async () => {
    const { page } = app;
    await open(page, "practicals", "student-practicals");
    await byTestId(page, "practical-result-prc_11a_sheet").waitFor();
    await assertAccessible(page, "the practicals");

    await byTestId(page, "evidence-prc_11a_table").fill("Timetable table with a caption, rowspan=2 for the practical and colspan=3 for lunch.");
    await byTestId(page, "submit-practical-prc_11a_table").click();
    await byTestId(page, "practical-confirm").waitFor();
    await assertAccessible(page, "the practical confirmation");
    await byTestId(page, "practical-confirm-submit").click();
    await byTestId(page, "practical-confirm").waitFor({ state: "detached" });
    const card = byTestId(page, "practical-prc_11a_table");
    await card.getByText("Not released yet.").waitFor({ timeout: 10000 });
    assert.equal(await byTestId(page, "evidence-prc_11a_table").count(), 0);

    await inMarathi(page);
    await assertAccessible(page, "the practicals in Marathi");
  });

  test("loads a linked video only after Load video, into a locked-down frame", { timeout: 90000 }, async () => {
    const { page } = app;
    await open(page, "videos", "videos-all");
    const all = byTestId(page, "videos-all");
    assert.equal(await all.locator('[data-testid="video-card-vid_xi_b_unicode"]').count(), 0, "another class's video");
    assert.equal(await all.locator('[data-testid="video-card-vid_xi_formulas_draft"]').count(), 0, "a draft");
    await byTestId(page, "videos-continue").waitFor();
    await accessibleInBoth(page, "videos-all", "the video list");

    await all.locator('[data-testid="video-card-vid_xi_tables"] button').first().click();
    await byTestId(page, "video-gate").waitFor();
    assert.equal(await page.locator("iframe").count(), 0, "no frame before Load video");
    await assertAccessible(page, "the video gate");
    await inMarathi(page);
    await assertAccessible(page, "the video gate in Marathi");
    assert.deepEqual(offsite, [], "nothing was fetched from outside before Load video");

    await byTestId(page, "video-load").click();
    const frame = byTestId(page, "video-embed");
    await frame.waitFor();
    assert.deepEqual(
      await frame.evaluate((el) => ({
        src: el.getAttribute("src"),
        sandbox: el.getAttribute("sandbox"),
        allow: el.getAttribute("allow"),
        referrerpolicy: el.getAttribute("referrerpolicy"),
        title: el.getAttribute("title"),
        focused: document.activeElement === el,
      })),
      {
        src: "https://www.youtube-nocookie.com/embed/Tb7qL2xWm9E?rel=0",
        sandbox: "allow-scripts allow-same-origin allow-presentation",
        allow: "fullscreen; picture-in-picture; encrypted-media",
        referrerpolicy: "strict-origin-when-cross-origin",
        title: "HTML tables: rowspan and colspan",
        focused: true,
      },
    );
    assert.ok(offsite.every((url) => url.startsWith("https://www.youtube-nocookie.com/")), offsite.join("\n"));
  });

  test("the home offers the open class test and opens its details", { timeout: 90000 }, async () => {
    const { page } = app;
    await byTestId(page, "student-home").waitFor({ timeout: 10000 });
    const next = byTestId(page, "next-up");
    await next.getByRole("heading").waitFor();
    await assertAccessible(page, "the student home");
    await byTestId(page, "next-details").click();
    const details = byTestId(page, "test-details");
    await details.waitFor();
    assert.equal(await details.getByRole("heading").innerText(), await next.getByRole("heading").innerText());
    await assertAccessible(page, "the test details from the home");
    await details.getByRole("button", { name: "Close" }).click();
    await inMarathi(page);
    await assertAccessible(page, "the student home in Marathi");
  });
});
