// A teacher's 5,000-row workbook (merged title on row 1, headers on row 2, written by openpyxl)
// through the import screens of the built client in Chromium, on the demo workspace and under the
// host's content policy: upload and read, column matching, dry run. Baseline in the same run: the
// spreadsheet library alone reading the same file in Node. With --webkit the flow also runs in
// WebKitGTK's MiniBrowser through WebKitWebDriver (the desktop app's engine), under Xvfb.
// Run: node bench/client/imports.mjs [runs] [rows] [--webkit]   (build first: cd client && npm
// run build; needs python3-openpyxl)
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import {
  byTestId,
  choosePersona,
  clientDir,
  go,
  launchBrowser,
  startStaticServer,
} from "../../e2e/browser/harness.mjs";

const args = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const runs = Number(args[0] ?? 5);
const rows = Number(args[1] ?? 5000);
const webkit = process.argv.includes("--webkit");
const GOAL_MS = 2000;

function writeWorkbook(path) {
  const python = existsSync("/usr/bin/python3")
    ? "/usr/bin/python3"
    : "python3";
  const script = `
import sys
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Unit test"
ws.append(["Unit test questions — XI"])
ws.merge_cells("A1:H1")
ws.append(["Sr No", "Chapter", "Question Type", "Marks", "Question", "Option A", "Option B", "Option C", "Option D", "Answer", "Explanation", "Rights"])
for i in range(int(sys.argv[2])):
    if i % 2 == 0:
        ws.append([f"Q{i + 1}", "xi-c1-basics-of-it", "true or false", 1, f"Statement {i + 1}: a byte holds eight bits.", None, None, None, None, "true", "Eight bits make one byte.", "school"])
    else:
        ws.append([f"Q{i + 1}", "xi-c2-introduction-to-dbms", "single choice", 1, f"Question {i + 1}: which key links two tables?", "Primary key", "Foreign key", "Candidate key", "Super key", "b", "A foreign key refers to another table.", "school"])
wb.save(sys.argv[1])
`;
  execFileSync(python, ["-c", script, path, String(rows)]);
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { min: sorted[0], median: at(0.5), max: sorted[sorted.length - 1] };
}
const fmt = (s) =>
  `median ${s.median.toFixed(0)} ms (min ${s.min.toFixed(0)}, max ${s.max.toFixed(0)})`;

async function timed(step) {
  const start = performance.now();
  await step();
  return performance.now() - start;
}

// One import through the three screens' steps in Chromium; the times are from the press of the
// button to the screen showing the outcome.
async function chromiumRun(context, url, file) {
  const page = await context.newPage();
  await page.goto(url);
  await choosePersona(page, "teacher");
  await go(page, "library", "teacher-library");
  await byTestId(page, "import-file").setInputFiles(file);
  await byTestId(page, "import-rights").selectOption("school_original");
  const heading = (name) =>
    page.getByRole("heading", { name }).waitFor({ timeout: 120000 });
  const read = await timed(async () => {
    await byTestId(page, "upload-submit").click();
    await heading("Import: Uploaded, confirm columns");
  });
  const map = await timed(async () => {
    await byTestId(page, "save-mapping").click();
    await byTestId(page, "import-notice").waitFor({ timeout: 120000 });
  });
  const dry = await timed(async () => {
    await byTestId(page, "dry-run").click();
    await heading("Import: Dry run ready");
  });
  await page.close();
  return { read, map, dry, total: read + map + dry };
}

// The same steps in MiniBrowser, driven through WebDriver's own protocol.
async function webkitRuns(url, file, count) {
  const display = ":" + (90 + (process.pid % 9));
  const xvfb = spawn("Xvfb", [display, "-screen", "0", "1280x800x24"], {
    stdio: "ignore",
  });
  const port = 4400 + (process.pid % 500);
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: "ignore",
    env: { ...process.env, DISPLAY: display },
  });
  await new Promise((r) => setTimeout(r, 1500));
  const wd = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${port}${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await answer.json();
    if (json.value?.error) throw new Error(JSON.stringify(json.value));
    return json.value;
  };
  const results = [];
  try {
    const session = await wd("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": {
            binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
            args: ["--automation"],
          },
        },
      },
    });
    const S = `/session/${session.sessionId}`;
    const js = (script) =>
      wd("POST", `${S}/execute/sync`, { script, args: [] });
    const until = async (script) => {
      const start = Date.now();
      for (;;) {
        if (await js(script)) return;
        if (Date.now() - start > 120000)
          throw new Error(`timed out: ${script}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    const q = (id) => `document.querySelector('[data-testid="${id}"]')`;
    const h1 = (text) =>
      `return document.querySelector('h1')?.textContent === ${JSON.stringify(text)}`;
    for (let i = 0; i < count; i += 1) {
      await wd("POST", `${S}/url`, { url });
      await until(`return ${q("demo-persona-teacher")} !== null`);
      await js(`${q("demo-persona-teacher")}.click()`);
      await until(`return ${q("sidebar")} !== null`);
      await js(
        `for (const g of document.querySelectorAll('[data-testid^="nav-group-"] button[aria-expanded="false"]')) g.click(); ${q("nav-library")}.click();`,
      );
      await until(`return ${q("import-file")} !== null`);
      const input = await wd("POST", `${S}/element`, {
        using: "css selector",
        value: '[data-testid="import-file"]',
      });
      await wd("POST", `${S}/element/${Object.values(input)[0]}/value`, {
        text: file,
      });
      await js(
        `const s = ${q("import-rights")}; s.value = 'school_original'; s.dispatchEvent(new Event('change', { bubbles: true }));`,
      );
      await until(`return !${q("upload-submit")}.disabled`);
      const read = await timed(async () => {
        await js(`${q("upload-submit")}.click()`);
        await until(h1("Import: Uploaded, confirm columns"));
      });
      const map = await timed(async () => {
        await js(`${q("save-mapping")}.click()`);
        await until(`return ${q("import-notice")} !== null`);
      });
      const dry = await timed(async () => {
        await js(`${q("dry-run")}.click()`);
        await until(h1("Import: Dry run ready"));
      });
      results.push({ read, map, dry, total: read + map + dry });
    }
    await wd("DELETE", S);
  } finally {
    driver.kill();
    xvfb.kill();
  }
  return results;
}

function report(name, results) {
  console.log(`${name} (${results.length} runs):`);
  for (const key of ["read", "map", "dry", "total"])
    console.log(`  ${key.padEnd(5)} ${fmt(stats(results.map((r) => r[key])))}`);
}

const dir = await mkdtemp(join(tmpdir(), "vx-bench-imports-"));
const file = join(dir, "Unit test XI.xlsx");
writeWorkbook(file);
const site = await startStaticServer(undefined, { hostPolicy: true });
const browser = await launchBrowser();
try {
  const { default: readXlsxFile } = await import(
    pathToFileURL(
      join(clientDir, "node_modules/read-excel-file/universal/index.js"),
    ).href
  );
  const bytes = await readFile(file);
  const library = [];
  const chromium = [];
  // One warm-up of each, so neither figure carries a first load.
  for (let i = -1; i < runs; i += 1) {
    const copy = bytes.buffer.slice(
      bytes.byteOffset,
      bytes.byteOffset + bytes.length,
    );
    const alone = await timed(() => readXlsxFile(copy));
    const run = await chromiumRun(browser.context, site.url, file);
    if (i >= 0) {
      library.push(alone);
      chromium.push(run);
    }
  }
  console.log(
    `question import of ${rows} rows (titled openpyxl workbook, ${bytes.length} bytes)`,
  );
  console.log(`spreadsheet library alone (Node): ${fmt(stats(library))}`);
  report(
    "import screens in Chromium, demo workspace, host content policy",
    chromium,
  );
  const total = stats(chromium.map((r) => r.total)).median;
  console.log(
    `ratio to the library alone: ${(total / stats(library).median).toFixed(1)}`,
  );
  console.log(
    `goal: ${rows} rows to the dry run within ${GOAL_MS} ms: ${total <= GOAL_MS ? "met" : "not met"} (median)`,
  );
  if (webkit)
    report(
      "import screens in WebKitGTK (MiniBrowser)",
      await webkitRuns(site.url, file, runs),
    );
} finally {
  await browser.close();
  await site.close();
  await rm(dir, { recursive: true, force: true });
}
