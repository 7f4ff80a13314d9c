// Prints the size of the built client (run `npm run build` in client/ first): the JS module and
// the style sheet raw and gzipped, and the fonts, against the budget for initial JS.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const dist = resolve(dirname(fileURLToPath(import.meta.url)), "../../client/dist/assets");
const budgetGzip = 350 * 1024;

const files = readdirSync(dist).map((name) => ({ name, path: join(dist, name) }));
const sum = (list, f) => list.reduce((n, x) => n + f(x), 0);
const report = (label, list) => {
  const raw = sum(list, (x) => statSync(x.path).size);
  const gz = sum(list, (x) => gzipSync(readFileSync(x.path), { level: 9 }).length);
  console.log(`${label.padEnd(6)} files ${String(list.length).padStart(3)}  raw ${(raw / 1024).toFixed(1).padStart(8)} KiB  gzip ${(gz / 1024).toFixed(1).padStart(8)} KiB`);
  return gz;
};

const js = report("js", files.filter((f) => f.name.endsWith(".js")));
report("css", files.filter((f) => f.name.endsWith(".css")));
report("fonts", files.filter((f) => /\.woff2?$/.test(f.name)));
console.log(`initial JS gzip / budget: ${(js / budgetGzip).toFixed(2)} (budget ${budgetGzip / 1024} KiB)`);
