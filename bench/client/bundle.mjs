// Prints the size of the built client (run `npm run build` in client/ first): the initial script
// (the entry module and the chunks the page preloads with it, the catalogue apart), the chunks
// loaded on demand (the demo workspace, the teaching and administration screens), the style sheet
// and the fonts, raw and gzipped, against the budget for initial JS.
// Run: node bench/client/bundle.mjs [dist directory]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const distRoot = resolve(process.argv[2] ?? resolve(dirname(fileURLToPath(import.meta.url)), "../../client/dist"));
const dist = join(distRoot, "assets");
const budgetGzip = 110 * 1024;

const page = readFileSync(join(distRoot, "index.html"), "utf8");
const initialNames = new Set(
  [...page.matchAll(/<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="\/assets\/([^"]+\.js)"/g)].map((m) => m[1]),
);

const files = readdirSync(dist).map((name) => ({ name, path: join(dist, name) }));
const sum = (list, f) => list.reduce((n, x) => n + f(x), 0);
const report = (label, list) => {
  const raw = sum(list, (x) => statSync(x.path).size);
  const gz = sum(list, (x) => gzipSync(readFileSync(x.path), { level: 9 }).length);
  console.log(`${label.padEnd(10)} files ${String(list.length).padStart(3)}  raw ${(raw / 1024).toFixed(1).padStart(8)} KiB  gzip ${(gz / 1024).toFixed(1).padStart(8)} KiB`);
  return gz;
};

// The page fetches the English catalogue beside the entry; it is text the entry reads, not script
// the welcome runs, so it is reported on its own line and kept out of the script budget.
const catalogue = (f) => /^(en|mr)-[\w-]+\.js$/.test(f.name);
const scripts = files.filter((f) => f.name.endsWith(".js"));
const initial = report("initial js", scripts.filter((f) => initialNames.has(f.name) && !catalogue(f)));
report("catalogue", scripts.filter((f) => initialNames.has(f.name) && catalogue(f)));
report("on demand", scripts.filter((f) => !initialNames.has(f.name)));
for (const chunk of scripts.filter((f) => !initialNames.has(f.name))) {
  const gz = gzipSync(readFileSync(chunk.path), { level: 9 }).length;
  console.log(`  ${chunk.name.padEnd(28)} gzip ${(gz / 1024).toFixed(1).padStart(8)} KiB`);
}
report("css", files.filter((f) => f.name.endsWith(".css")));
report("fonts", files.filter((f) => /\.woff2?$/.test(f.name)));
console.log(`initial JS gzip / budget: ${(initial / budgetGzip).toFixed(2)} (budget ${budgetGzip / 1024} KiB)`);
