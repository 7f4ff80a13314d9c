// Memory over a long class test in Chromium (demo mode): the student sits the open class test and
// answers a question every few seconds, with the player's timers as shipped; the page's clock is
// Playwright's (page.clock), so simulated minutes pass faster than real ones while every timer
// still fires in order. Each simulated minute, after a forced collection: the page's JS heap, its
// DOM counters (documents, nodes, listeners) and the resident memory of Chromium's whole process
// tree (from /proc). Printed at the start and the end, with the growth; with --snapshots, two
// heap snapshots (after the first minute and at the end) compared by constructor.
// Run: node bench/client/longTest.mjs [simulated minutes] [answer every s] [dist] [--snapshots]
// (build the client first: cd client && npm run build).
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import {
  byTestId,
  clientDir,
  distDir,
  startStaticServer,
} from "../../e2e/browser/harness.mjs";

const args = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const minutes = Number(args[0] ?? 50);
const everyMs = Number(args[1] ?? 5) * 1000;
const dist = resolve(args[2] ?? distDir);
const snapshots = process.argv.includes("--snapshots");
const OPEN_TEST = "asg_ct1";
const GOAL_MIB = 50;

const { chromium } = createRequire(join(clientDir, "package.json"))(
  "playwright-core",
);

// Resident memory of every process descended from this one (Chromium and its helpers).
async function treeRss() {
  const parents = new Map();
  const rss = new Map();
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(name), Number(fields[1]));
      const status = await readFile(`/proc/${name}/status`, "utf8");
      const kb = /VmRSS:\s+(\d+)/.exec(status);
      rss.set(Number(name), kb ? Number(kb[1]) * 1024 : 0);
    } catch {
      // gone between the listing and the read
    }
  }
  const ours = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, ppid] of parents)
      if (!ours.has(pid) && ours.has(ppid)) {
        ours.add(pid);
        grew = true;
      }
  }
  ours.delete(process.pid);
  let total = 0;
  for (const pid of ours) total += rss.get(pid) ?? 0;
  return { bytes: total, processes: ours.size };
}

async function sample(page, cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  const heap = await cdp.send("Runtime.getHeapUsage");
  const dom = await cdp.send("Memory.getDOMCounters");
  const tree = await treeRss();
  return {
    heap: heap.usedSize,
    ...dom,
    rss: tree.bytes,
    processes: tree.processes,
  };
}

async function snapshot(cdp) {
  const chunks = [];
  const onChunk = ({ chunk }) => chunks.push(chunk);
  cdp.on("HeapProfiler.addHeapSnapshotChunk", onChunk);
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
  cdp.off("HeapProfiler.addHeapSnapshotChunk", onChunk);
  const snap = JSON.parse(chunks.join(""));
  const fields = snap.snapshot.meta.node_fields;
  const types = snap.snapshot.meta.node_types[0];
  const width = fields.length;
  const [iType, iName, iSize] = ["type", "name", "self_size"].map((f) =>
    fields.indexOf(f),
  );
  const counts = new Map();
  for (let i = 0; i < snap.nodes.length; i += width) {
    const type = types[snap.nodes[i + iType]];
    if (type === "hidden" || type === "synthetic") continue;
    const name =
      type === "object" || type === "native"
        ? snap.strings[snap.nodes[i + iName]]
        : `(${type})`;
    const c = counts.get(name) ?? { count: 0, size: 0 };
    c.count += 1;
    c.size += snap.nodes[i + iSize];
    counts.set(name, c);
  }
  return counts;
}

function compare(before, after) {
  const rows = [];
  for (const [name, a] of after) {
    const b = before.get(name) ?? { count: 0, size: 0 };
    rows.push({ name, count: a.count - b.count, size: a.size - b.size });
  }
  rows.sort((x, y) => y.size - x.size);
  console.log(
    "heap snapshot, first minute to the end, largest growth by constructor:",
  );
  for (const r of rows.slice(0, 15))
    console.log(
      `  ${r.name.slice(0, 60).padEnd(60)} ${String(r.count).padStart(8)} objects ${(r.size / 1024).toFixed(1).padStart(9)} KiB`,
    );
}

// Answers the question on screen; what kind it is decides how.
async function answer(page, index, round) {
  const q = byTestId(page, `question-${index}`);
  const radios = q.locator('input[type="radio"]');
  const boxes = q.locator('input[type="checkbox"]:enabled');
  const selects = q.locator("select");
  const texts = q.locator("textarea, input[type='text']");
  if ((await radios.count()) > 0) {
    await radios.nth(round % (await radios.count())).check();
  } else if ((await boxes.count()) > 0) {
    await boxes.nth(round % (await boxes.count())).click();
  } else if ((await selects.count()) > 0) {
    const n = await selects.count();
    await selects.nth(round % n).selectOption({ index: 1 + (round % 3) });
  } else if ((await texts.count()) > 0) {
    await texts.first().fill(`answer ${round} at question ${index + 1}`);
  }
}

const MiB = 1024 * 1024;
const mib = (b) => `${(b / MiB).toFixed(1)} MiB`;
const line = (label, s) =>
  `${label}: JS heap ${mib(s.heap)}, documents ${s.documents}, nodes ${s.nodes}, listeners ${s.jsEventListeners}, process tree RSS ${mib(s.rss)} (${s.processes} processes)`;

const site = await startStaticServer(dist);
const profile = await mkdtemp(join(tmpdir(), "vx-long-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.VERIDEX_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--js-flags=--expose-gc",
  ],
  viewport: { width: 1280, height: 800 },
  locale: "en-IN",
  timezoneId: "Asia/Kolkata",
});
const errors = [];
try {
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.clock.install();
  await page.goto(site.url);
  await byTestId(page, "demo-persona-student").click();
  await byTestId(page, "sidebar").waitFor({ timeout: 30000 });
  await byTestId(page, "nav-tests").click();
  await byTestId(page, `test-${OPEN_TEST}`).getByRole("button").click();
  await byTestId(page, "test-details").locator(".vx-button--primary").click();
  await byTestId(page, "question-0").waitFor({ timeout: 30000 });
  const count = await byTestId(page, "question-nav").locator("button").count();
  const cdp = await context.newCDPSession(page);
  await page.clock.runFor(60000);
  const start = await sample(page, cdp);
  const first = snapshots ? await snapshot(cdp) : null;
  console.log(
    `long class test in Chromium: ${count} questions, an answer every ${everyMs / 1000} s, ${minutes} simulated minutes (page.clock)`,
  );
  console.log(line("minute 1", start));
  let round = 0;
  let last = start;
  const began = Date.now();
  for (let minute = 2; minute <= minutes; minute += 1) {
    for (let t = 0; t < 60000; t += everyMs) {
      const index = round % count;
      await byTestId(page, `nav-q-${index + 1}`).click();
      await byTestId(page, `question-${index}`).waitFor();
      await answer(page, index, Math.floor(round / count));
      round += 1;
      await page.clock.runFor(everyMs);
    }
    last = await sample(page, cdp);
    if (minute % 10 === 0 || minute === minutes)
      console.log(line(`minute ${minute}`, last));
  }
  console.log(
    `answers given: ${round}; real time ${((Date.now() - began) / 1000).toFixed(0)} s`,
  );
  const grewBy = last.rss - start.rss;
  console.log(
    `growth: JS heap ${mib(last.heap - start.heap)}, nodes ${last.nodes - start.nodes}, listeners ${last.jsEventListeners - start.jsEventListeners}, process tree RSS ${mib(grewBy)}`,
  );
  console.log(
    `process tree growth within ${GOAL_MIB} MiB: ${grewBy <= GOAL_MIB * MiB ? "met" : "not met"} (over ${minutes} simulated minutes)`,
  );
  if (first) compare(first, await snapshot(cdp));
  if (errors.length > 0) console.log(`page errors: ${errors.join("; ")}`);
} finally {
  await context.close().catch(() => {});
  await rm(profile, { recursive: true, force: true });
  await site.close();
}
