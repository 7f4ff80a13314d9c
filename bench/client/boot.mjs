// Start-up of the built client in Chromium, outside the host (demo mode): time from the start
// of page load to an interactive welcome screen, and from choosing a persona to the frame. Beside
// each load of the app the same run loads a floor page: the app's own index.html, style sheet and
// fonts with a script that only puts the student persona button on the page. The ratio of the
// two medians is the app's cost over what any page served this way pays. The page is built with
// the welcome, which works before the app arrives; the time to the app's own drawing of it, and
// from load to the frame when a persona is chosen at once, are printed beside.
// Run: node bench/client/boot.mjs [runs] [dist directory] [choose after ms]   (build the client
// first: cd client && npm run build). With a wait, the persona is chosen that long after the
// welcome is usable, as a reader would, and the choice to the frame is what the start-up bench
// measures in the host with --choose-after.
import { mkdtemp, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import {
  byTestId,
  distDir,
  launchBrowser,
  startStaticServer,
} from "../../e2e/browser/harness.mjs";

const runs = Number(process.argv[2] ?? 15);
const dist = resolve(process.argv[3] ?? distDir);
const chooseAfter = Number(process.argv[4] ?? 0);
const GOAL_RATIO = 2;

// Installed before any page script: notes when the persona buttons become usable and when the
// sidebar first appears after a choice, on the page's own clock (0 = start of navigation).
function marker() {
  const marks = (window.__vxBench = {});
  const check = () => {
    if (marks.welcome === undefined) {
      const button = document.querySelector(
        '[data-testid="demo-persona-student"]',
      );
      if (button && !button.disabled) marks.welcome = performance.now();
    }
    // The page is built with the welcome; the app then draws its own in its place.
    if (
      marks.drawn === undefined &&
      document.querySelector('[data-testid="demo-persona-student"]') &&
      !document.querySelector("[data-early-welcome]")
    ) {
      marks.drawn = performance.now();
    }
    if (
      marks.chosenAt !== undefined &&
      marks.frame === undefined &&
      document.querySelector('[data-testid="sidebar"]')
    ) {
      marks.frame = performance.now();
    }
  };
  new MutationObserver(check).observe(document, {
    subtree: true,
    childList: true,
    attributes: true,
  });
}

// The floor: the built page with its scripts swapped for one that shows the button.
const FLOOR_SCRIPT = `const root = document.getElementById("root");
root.innerHTML = '<section class="vx-signin vx-stack"><div class="vx-cluster">' +
  '<button type="button" class="vx-button vx-button--primary" data-testid="demo-persona-student">Student</button>' +
  "</div></section>";
`;

async function floorSite() {
  const dir = await mkdtemp(join(tmpdir(), "vx-boot-floor-"));
  const page = await readFile(join(dist, "index.html"), "utf8");
  const scripts = /<script type="module"[^>]*src="[^"]+"[^>]*><\/script>/g;
  if (!scripts.test(page)) throw new Error("no entry script in index.html");
  const swapped = page
    .replace(scripts, "")
    .replace(
      "</head>",
      '<script type="module" src="/floor.js"></script>\n  </head>',
    );
  await writeFile(join(dir, "index.html"), swapped);
  await writeFile(join(dir, "floor.js"), FLOOR_SCRIPT);
  await symlink(join(dist, "assets"), join(dir, "assets"));
  const server = await startStaticServer(dir);
  return {
    url: server.url,
    close: async () => {
      await server.close();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return {
    min: sorted[0],
    median: at(0.5),
    p90: at(0.9),
    max: sorted[sorted.length - 1],
  };
}

const fmt = (s) =>
  `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms, min ${s.min.toFixed(1)} ms, max ${s.max.toFixed(1)} ms`;

// The processor time of the page's renderer (Chromium's own count; each page gets a fresh one)
// once the welcome is up: its main thread, and the whole process with its compositor and
// compiler threads. A loaded machine stretches the clock but not these. Read just after the mark,
// so they also hold whatever ran in the moment between (an upper bound for the app, which starts
// fetching its frame once the welcome shows).
async function welcomeOf(context, url) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.goto(url);
  await page.waitForFunction(
    () => window.__vxBench.welcome !== undefined,
    null,
    { timeout: 15000 },
  );
  const { metrics } = await cdp.send("Performance.getMetrics");
  const value = (name) =>
    (metrics.find((m) => m.name === name)?.value ?? NaN) * 1000;
  page.vxCpu = { thread: value("ThreadTime"), process: value("ProcessTime") };
  await cdp.detach();
  return page;
}

const site = await startStaticServer(dist);
const floor = await floorSite();
const browser = await launchBrowser();
try {
  await browser.context.addInitScript(marker);
  const welcome = [];
  const floorWelcome = [];
  const frame = [];
  const loadToFrame = [];
  const drawn = [];
  const appCpu = [];
  const floorCpu = [];
  // One warm-up load of each so the first figure is not the browser's own start-up; the two
  // pages alternate so that both see the same load on the machine.
  for (let i = -1; i < runs; i += 1) {
    const page = await welcomeOf(browser.context, site.url);
    const appUsed = page.vxCpu;
    if (chooseAfter > 0) await page.waitForTimeout(chooseAfter);
    await page.evaluate(() => {
      window.__vxBench.chosenAt = performance.now();
      document.querySelector('[data-testid="demo-persona-student"]').click();
    });
    await page.waitForFunction(
      () => window.__vxBench.frame !== undefined,
      null,
      { timeout: 15000 },
    );
    const marks = await page.evaluate(() => window.__vxBench);
    await byTestId(page, "sidebar").waitFor();
    const drawnAt = await page.evaluate(() => window.__vxBench.drawn);
    await page.close();
    const bare = await welcomeOf(browser.context, floor.url);
    const bareUsed = bare.vxCpu;
    const floorMarks = await bare.evaluate(() => window.__vxBench);
    await bare.close();
    if (i >= 0) {
      welcome.push(marks.welcome);
      frame.push(marks.frame - marks.chosenAt);
      loadToFrame.push(marks.frame);
      drawn.push(drawnAt ?? NaN);
      floorWelcome.push(floorMarks.welcome);
      appCpu.push(appUsed);
      floorCpu.push(bareUsed);
    }
  }
  const w = stats(welcome);
  const f = stats(floorWelcome);
  const ratio = w.median / f.median;
  // Each round loads both pages back to back, so their ratio sees one moment's load on the
  // machine; the median of those ratios is steadier on a shared machine than the ratio of medians.
  const perRound = stats(welcome.map((v, i) => v / floorWelcome[i]));
  console.log(
    `client boot in Chromium (${runs} runs, demo mode, built client on loopback)`,
  );
  console.log(`page load to interactive welcome: ${fmt(w)}`);
  console.log(`floor page to its button:         ${fmt(f)}`);
  if (drawn.every(Number.isFinite))
    console.log(`page load to the app's own welcome: ${fmt(stats(drawn))}`);
  console.log(
    `persona choice to frame${chooseAfter > 0 ? ` (chosen ${chooseAfter} ms after the welcome)` : ""}: ${fmt(stats(frame))}`,
  );
  if (chooseAfter === 0)
    console.log(
      `page load to frame (choice at once): ${fmt(stats(loadToFrame))}`,
    );
  console.log(
    `welcome / floor (medians): ${ratio.toFixed(2)}x; goal within ${GOAL_RATIO}x: ${ratio <= GOAL_RATIO ? "met" : "not met"}`,
  );
  for (const which of ["thread", "process"]) {
    const a = stats(appCpu.map((c) => c[which]));
    const b = stats(floorCpu.map((c) => c[which]));
    const label = which === "thread" ? "main thread" : "whole renderer";
    console.log(`processor time, ${label}, app to welcome: ${fmt(a)}`);
    console.log(`processor time, ${label}, floor to button: ${fmt(b)}`);
    console.log(
      `processor time, ${label}, welcome / floor (medians): ${(a.median / b.median).toFixed(2)}x`,
    );
  }
  console.log(
    `welcome / floor per round: median ${perRound.median.toFixed(2)}x, min ${perRound.min.toFixed(2)}x, max ${perRound.max.toFixed(2)}x`,
  );
} finally {
  await browser.close();
  await floor.close();
  await site.close();
}
