// Start-up of the built client in Chromium, outside the host (demo mode): time from the start
// of page load to an interactive welcome screen, and from choosing a persona to the frame.
// Run: node bench/client/boot.mjs [runs] [dist directory]   (build the client first: cd client &&
// npm run build)
import { byTestId, launchBrowser, startStaticServer } from "../../e2e/browser/harness.mjs";

const runs = Number(process.argv[2] ?? 15);
const GOAL_WELCOME_MS = 300;

// Installed before any page script: notes when the persona buttons become usable and when the
// sidebar first appears after a choice, on the page's own clock (0 = start of navigation).
function marker() {
  const marks = (window.__vxBench = {});
  const check = () => {
    if (marks.welcome === undefined) {
      const button = document.querySelector('[data-testid="demo-persona-student"]');
      if (button && !button.disabled) marks.welcome = performance.now();
    }
    if (marks.chosenAt !== undefined && marks.frame === undefined && document.querySelector('[data-testid="sidebar"]')) {
      marks.frame = performance.now();
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true, attributes: true });
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { min: sorted[0], median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1] };
}

const fmt = (s) => `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms, min ${s.min.toFixed(1)} ms, max ${s.max.toFixed(1)} ms`;

const site = await startStaticServer(...(process.argv[3] ? [process.argv[3]] : []));
const browser = await launchBrowser();
try {
  await browser.context.addInitScript(marker);
  const welcome = [];
  const frame = [];
  // One warm-up load so the first figure is not the browser's own start-up.
  for (let i = -1; i < runs; i += 1) {
    const page = await browser.context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.__vxBench.welcome !== undefined, null, { timeout: 15000 });
    await page.evaluate(() => {
      window.__vxBench.chosenAt = performance.now();
      document.querySelector('[data-testid="demo-persona-student"]').click();
    });
    await page.waitForFunction(() => window.__vxBench.frame !== undefined, null, { timeout: 15000 });
    const marks = await page.evaluate(() => window.__vxBench);
    await byTestId(page, "sidebar").waitFor();
    if (i >= 0) {
      welcome.push(marks.welcome);
      frame.push(marks.frame - marks.chosenAt);
    }
    await page.close();
  }
  const w = stats(welcome);
  console.log(`client boot in Chromium (${runs} runs, demo mode, built client on loopback)`);
  console.log(`page load to interactive welcome: ${fmt(w)}`);
  console.log(`persona choice to frame:          ${fmt(stats(frame))}`);
  console.log(`goal: welcome within ${GOAL_WELCOME_MS} ms: ${w.median <= GOAL_WELCOME_MS ? "met" : "not met"} (median)`);
} finally {
  await browser.close();
  await site.close();
}
