import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  accessibleInBoth,
  appPerFile,
  byTestId,
  choosePersona,
  go,
} from "./harness.mjs";

const app = appPerFile();

// Where a table's region is, and where its first column is, after scrolling to the far end.
const scrolledToEnd = (page, testId) =>
  page.evaluate((id) => {
    const table = document.querySelector(`[data-testid="${id}"]`);
    const region = table.closest('[role="region"]');
    region.scrollLeft = region.scrollWidth;
    const box = region.getBoundingClientRect();
    const corner = table.querySelector("thead th").getBoundingClientRect();
    const overall = table
      .querySelector("tr[data-overall] th")
      .getBoundingClientRect();
    return {
      scrolls: region.scrollWidth > region.clientWidth,
      scrolled: region.scrollLeft > 0,
      regionLeft: box.left,
      cornerLeft: corner.left,
      overallLeft: overall.left,
    };
  }, testId);

describe("the class heatmap in Chromium at 1280×800", () => {
  test(
    "one column per chapter of the class's level, and a wide outcome table scrolls in its own card",
    { timeout: 120000 },
    async () => {
      const { page } = app;
      await choosePersona(page, "teacher");
      await go(page, "heatmap", "heatmap");
      await byTestId(page, "heatmap-chapters").waitFor({ timeout: 20000 });
      const columns = await byTestId(page, "heatmap-chapters")
        .locator("thead th")
        .allInnerTexts();
      assert.equal(columns[0], "Chapters");
      assert.ok(columns.length > 1, "the class's chapters are columns");
      assert.equal(
        new Set(columns).size,
        columns.length,
        "one column per chapter",
      );
      for (const name of columns.slice(1)) assert.match(name, /^[1-4]\. /);

      await byTestId(page, "heatmap-class").selectOption("cls_11b");
      await byTestId(page, "heatmap-outcomes").waitFor({ timeout: 20000 });
      const page_ = await page.evaluate(() => ({
        scrollWidth: document.scrollingElement.scrollWidth,
        clientWidth: document.scrollingElement.clientWidth,
      }));
      assert.equal(
        page_.scrollWidth,
        page_.clientWidth,
        "the page never scrolls sideways",
      );
      const outcomes = await scrolledToEnd(page, "heatmap-outcomes");
      assert.ok(
        outcomes.scrolls && outcomes.scrolled,
        "the outcome table scrolls in its region",
      );
      assert.ok(
        Math.abs(outcomes.cornerLeft - outcomes.regionLeft) < 2 &&
          Math.abs(outcomes.overallLeft - outcomes.regionLeft) < 2,
        `the first column stays in view: ${JSON.stringify(outcomes)}`,
      );
      await accessibleInBoth(page, null, "the class heatmap");
    },
  );
});
