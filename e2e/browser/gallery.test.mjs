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
  shows,
  signOut,
} from "./harness.mjs";

// The teacher's gallery in one demo world: a YouTube link and an uploaded file with its thumbnail
// go in as drafts, the link is published and the student finds it under Videos; then the class
// heatmap after a grading run.
const LINK_TITLE = "HTML forms: input types and labels";
const LINK = "https://www.youtube.com/watch?v=Zx9PqR4sT1u";
const FILE_TITLE = "Our lab: saving work on the school server";
const CT1 = "asg_ct1";
const CT1_TITLE = "Class test: HTML, SQL and PHP";

// A 2×2 PNG and a few bytes standing in for a WebM recording.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNkYPjPwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==",
  "base64",
);
const WEBM = Buffer.from([
  0x1a,
  0x45,
  0xdf,
  0xa3,
  ...Array.from({ length: 2048 }, (_, i) => i % 251),
]);

const app = appPerFile();

async function cardId(page, title) {
  const card = page
    .locator('[data-testid^="gallery-card-"]')
    .filter({ hasText: title });
  await card.waitFor({ timeout: 15000 });
  return (await card.getAttribute("data-testid")).slice("gallery-card-".length);
}

describe("the video gallery in Chromium", () => {
  test(
    "teacher adds a link and an upload with a thumbnail, publishes the link, and the student sees it",
    { timeout: 180000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "teacher");
      await go(page, "gallery", "gallery");
      await byTestId(page, "gallery-published").waitFor({ timeout: 15000 });
      await accessibleInBoth(page, "gallery", "the gallery list");

      // A YouTube link, checked as it is typed.
      await byTestId(page, "gallery-add").click();
      await byTestId(page, "gallery-editor").waitFor();
      await accessibleInBoth(page, "gallery-editor", "the gallery editor");
      await byTestId(page, "gallery-link").fill(
        "https://example.com/watch?v=Zx9PqR4sT1u",
      );
      await shows(
        page,
        "gallery-link-check",
        "Only YouTube and Vimeo links can be added.",
      );
      await byTestId(page, "gallery-link").fill(LINK);
      await shows(page, "gallery-link-check", "YouTube video found");
      await byTestId(page, "gallery-title").fill(LINK_TITLE);
      await byTestId(page, "gallery-level-11").click();
      await byTestId(page, "gallery-chapter").selectOption(
        "xi-c3-impressive-web-designing",
      );
      await byTestId(page, "gallery-save").click();
      await shows(page, "gallery-toast", "Saved as a draft");

      // An uploaded file with its thumbnail.
      await byTestId(page, "gallery-add").click();
      await byTestId(page, "gallery-source-upload").click();
      await byTestId(page, "gallery-file").setInputFiles({
        name: "lab.webm",
        mimeType: "video/webm",
        buffer: WEBM,
      });
      await byTestId(page, "gallery-thumb").setInputFiles({
        name: "lab.png",
        mimeType: "image/png",
        buffer: PNG,
      });
      await byTestId(page, "gallery-title").fill(FILE_TITLE);
      await byTestId(page, "gallery-level-11").click();
      await byTestId(page, "gallery-save").click();
      await shows(page, "gallery-toast", "Saved as a draft");
      const fileId = await cardId(page, FILE_TITLE);
      await byTestId(page, `gallery-card-${fileId}`)
        .locator("img")
        .waitFor({ timeout: 15000 });

      // Publishing the link names the level and the audience first.
      const linkId = await cardId(page, LINK_TITLE);
      await byTestId(page, `gallery-visibility-${linkId}`).click();
      const confirm = byTestId(page, `gallery-visibility-confirm-${linkId}`);
      await confirm.waitFor();
      assert.match(
        await confirm.innerText(),
        /Shared with: Class XI · Whole class\./,
      );
      await assertAccessible(page, "the publish confirmation");
      await byTestId(
        page,
        `gallery-visibility-confirm-${linkId}-confirm`,
      ).click();
      await shows(page, "gallery-toast", "Published for Students");
      await byTestId(page, "gallery-published")
        .getByText(LINK_TITLE)
        .waitFor({ timeout: 15000 });
      await shows(page, `gallery-totals-${linkId}`, "Not watched yet");

      await signOut(page);
      await choosePersona(page, "student");
      await go(page, "videos", "videos");
      await byTestId(page, "videos")
        .getByText(LINK_TITLE)
        .waitFor({ timeout: 15000 });
      assert.equal(
        await byTestId(page, "videos").getByText(FILE_TITLE).count(),
        0,
        "a draft stays hidden",
      );
      await signOut(page);
    },
  );

  test(
    "the class heatmap and the school's report after the grade run scores a class test",
    { timeout: 120000 },
    async () => {
      const { page } = app;
      // The percent cells of the class test's row: none while its answers wait for the grade run.
      const scoredCells = () =>
        page.evaluate((title) => {
          const row = [
            ...document.querySelectorAll(
              '[data-testid="heatmap-chapters"] tbody tr',
            ),
          ].find((tr) => tr.querySelector("th")?.textContent === title);
          if (!row) return null;
          return [...row.querySelectorAll("td")].filter((td) =>
            /\d+%/.test(td.textContent ?? ""),
          ).length;
        }, CT1_TITLE);

      await choosePersona(page, "teacher");
      await go(page, "heatmap", "heatmap");
      await byTestId(page, "heatmap-chapters").waitFor({ timeout: 15000 });
      assert.equal(
        await scoredCells(),
        0,
        "nothing scored before the grade run",
      );

      await go(page, "tests", "teacher-tests");
      await byTestId(page, `open-grading-${CT1}`).click();
      await byTestId(page, "run-objective").click();
      await shows(page, "release-notice", "marked");
      await go(page, "heatmap", "heatmap");
      await byTestId(page, "heatmap-chapters").waitFor({ timeout: 15000 });
      assert.ok(
        (await scoredCells()) > 0,
        "the grade run's marks show in the class test's row",
      );
      await accessibleInBoth(page, "heatmap", "the class heatmap");

      // The school's report of the same test, read by the admin from the marks just given.
      await signOut(page);
      await choosePersona(page, "school_admin");
      await go(page, "reports", "admin-reports");
      await byTestId(page, "report-pick").selectOption(CT1);
      await byTestId(page, "report-rows").waitFor({ timeout: 15000 });
      await accessibleInBoth(page, "report-rows", "the school's reports");
    },
  );
});
