// Moving between sidebar screens in Chromium (demo mode, built client on loopback): for each
// persona, every sidebar entry is opened in turn, then all of them again, and so on; each visit is
// timed from the click to the screen's content drawn (the entry current, nothing in the content
// loading or busy, something in it, then two animation frames). A later visit slower than the
// first points at something that builds up per visit.
// Run: node bench/client/sidebar.mjs [rounds] [visits per entry] [personas, comma-separated] [dist]
// (build the client first: cd client && npm run build). Each round is a fresh page.
import { resolve } from "node:path";
import {
  distDir,
  launchBrowser,
  startStaticServer,
} from "../../e2e/browser/harness.mjs";

const rounds = Number(process.argv[2] ?? 5);
const visits = Number(process.argv[3] ?? 3);
const personas = (process.argv[4] ?? "student,teacher,school_admin").split(",");
const dist = resolve(process.argv[5] ?? distDir);

// Runs in the page: clicks one entry and resolves with the time to its screen drawn.
async function visit(id) {
  const started = performance.now();
  const entry = document.querySelector(`.vx-sidebar [data-testid="nav-${id}"]`);
  const main = () => document.getElementById("vx-frame-content");
  const ready = () => {
    const content = main();
    if (!content || entry.getAttribute("aria-current") !== "page") return false;
    if (
      content.querySelector(
        '[data-testid="screen-loading"], .vx-loading, [aria-busy="true"]',
      )
    )
      return false;
    return (
      content.querySelector("h1, h2, section, [role=alert], [role=note]") !==
      null
    );
  };
  entry.click();
  await new Promise((done, fail) => {
    if (ready()) return done();
    const timer = setTimeout(() => {
      observer.disconnect();
      fail(new Error(`${id}: not drawn within 15 s`));
    }, 15000);
    const observer = new MutationObserver(() => {
      if (!ready()) return;
      observer.disconnect();
      clearTimeout(timer);
      done();
    });
    observer.observe(document, {
      subtree: true,
      childList: true,
      attributes: true,
    });
  });
  await new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(done)),
  );
  return performance.now() - started;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const site = await startStaticServer(dist);
const browser = await launchBrowser();
try {
  for (const persona of personas) {
    // times[entry][visit] = one figure per round
    const times = new Map();
    for (let round = -1; round < rounds; round += 1) {
      const page = await browser.context.newPage();
      await page.goto(site.url);
      const button = page.locator(
        `[data-testid="demo-persona-${persona}"]:not([disabled])`,
      );
      await button.waitFor();
      await page
        .waitForSelector("[data-early-welcome]", { state: "detached" })
        .catch(() => {});
      await button.click();
      await page.waitForSelector('[data-testid="sidebar"]');
      await page.waitForSelector("#vx-frame-content :is(h1, h2)");
      const entries = await page.$$eval(
        ".vx-sidebar .vx-nav__entry[data-testid^='nav-']",
        (nodes) =>
          nodes
            .map((node) =>
              node.getAttribute("data-testid").slice("nav-".length),
            )
            .filter((id) => id !== "shortcuts"),
      );
      // Home is open already: start elsewhere so its first visit is timed as well.
      const order = [...entries.filter((id) => id !== "home"), "home"];
      for (let v = 0; v < visits; v += 1) {
        for (const id of order) {
          const ms = await page.evaluate(visit, id);
          if (round < 0) continue;
          if (!times.has(id)) times.set(id, []);
          const row = times.get(id);
          (row[v] ??= []).push(ms);
        }
      }
      await page.close();
    }
    console.log(
      `\n${persona}: click to screen drawn, median of ${rounds} rounds (ms)`,
    );
    console.log(
      [
        "screen".padEnd(14),
        ...Array.from({ length: visits }, (_, v) =>
          `visit ${v + 1}`.padStart(9),
        ),
      ].join(""),
    );
    for (const [id, row] of times) {
      console.log(
        [
          id.padEnd(14),
          ...row.map((values) => median(values).toFixed(0).padStart(9)),
        ].join(""),
      );
    }
    const all = (v) => median([...times.values()].flatMap((row) => row[v]));
    console.log(
      [
        "(all)".padEnd(14),
        ...Array.from({ length: visits }, (_, v) =>
          all(v).toFixed(0).padStart(9),
        ),
      ].join(""),
    );
  }
} finally {
  await browser.close();
  await site.close();
}
