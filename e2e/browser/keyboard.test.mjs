import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { appPerTest, byTestId, choosePersona } from "./harness.mjs";

// The sample student's open class test: eight questions, the fifth a matching question.
const OPEN_TEST = "asg_ct1";
const QUESTIONS = 8;

const app = appPerTest();

async function openTest(page) {
  await choosePersona(page, "student");
  await byTestId(page, "nav-tests").click();
  await byTestId(page, "tests-list").waitFor({ timeout: 10000 });
  await byTestId(page, `test-${OPEN_TEST}`).getByRole("button").click();
  const details = byTestId(page, "test-details");
  await details.waitFor();
  await details.locator(".vx-button--primary").click();
  await byTestId(page, "question-0").waitFor({ timeout: 15000 });
}

// Where the focus is: the question whose input holds it (-1 for none), and the element's test id.
const focus = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    const view = el?.closest('[data-testid^="question-"]');
    const input = el?.matches("input, textarea, select") ?? false;
    return {
      question: view && input ? Number(view.getAttribute("data-testid").slice("question-".length)) : -1,
      testId: el?.getAttribute("data-testid") ?? null,
      body: el === document.body,
    };
  });

async function tabsTo(page, index) {
  for (let tabs = 0; tabs < 60; tabs++) {
    if ((await focus(page)).question === index) return tabs;
    await page.keyboard.press("Tab");
  }
  return Infinity;
}

describe("the test player by keyboard in Chromium", () => {
  test("opens on the first input, goes question to question from Next, passes the navigator in one stop, and never drops the focus", async () => {
    const { page } = app;
    await openTest(page);
    await page.waitForFunction(() => document.activeElement?.closest('[data-testid="question-0"]'));
    assert.equal((await focus(page)).question, 0, "the player opens on the first question's input");

    const fromNext = [];
    for (let i = 1; i < QUESTIONS; i++) {
      await page.getByRole("button", { name: "Next", exact: true }).focus();
      await page.keyboard.press("Enter");
      await byTestId(page, `question-${i}`).waitFor();
      fromNext.push(await tabsTo(page, i));
    }
    console.log(`Tabs from Next to the next question's input: ${fromNext.join(", ")}`);
    assert.ok(fromNext.every((n) => n <= 2), `at most 2 Tabs each: ${fromNext}`);
    assert.ok(await page.getByRole("button", { name: "Next", exact: true }).isDisabled());
    assert.equal((await focus(page)).body, false, "the last question keeps the focus");

    await byTestId(page, "nav-q-1").focus();
    await page.keyboard.press("End");
    assert.equal((await focus(page)).testId, `nav-q-${QUESTIONS}`);
    await page.keyboard.press("Home");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await byTestId(page, "question-1").waitFor();
    assert.equal((await focus(page)).question, 1, "Enter on the navigator opens that question's input");
    await byTestId(page, "nav-q-2").focus();
    const pastNavigator = await tabsTo(page, 1);
    console.log(`Tabs from the navigator to the question's input: ${pastNavigator}`);
    assert.ok(pastNavigator <= 2, `the navigator is one stop: ${pastNavigator} Tabs`);
  });

  test("a matching drop-down shows the focus outline", async () => {
    const { page } = app;
    await openTest(page);
    await byTestId(page, "nav-q-5").click();
    await byTestId(page, "matching").waitFor();
    assert.equal((await focus(page)).question, 4);
    const outline = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
    });
    assert.notEqual(outline.style, "none");
    assert.ok(outline.width >= 2, `outline ${outline.width}px`);
  });
});
