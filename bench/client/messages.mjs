// Message lookup cost: the first lookup of each of 1,000 keys (compile and format) against
// lookups served from the compiled cache, in English and Marathi.
// Run from the repository root: node bench/client/messages.mjs
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const requireFromClient = createRequire(resolve(repo, "client/package.json"));
const { createServer } = await import(requireFromClient.resolve("vite"));

const server = await createServer({
  configFile: false,
  root: resolve(repo, "client"),
  logLevel: "error",
  appType: "custom",
  server: { middlewareMode: true, hmr: false, fs: { allow: [repo] } },
  define: {
    __VERIDEX_SUPPORT_EMAIL__: JSON.stringify("support@example.invalid"),
  },
});

const KEY_COUNT = 1000;
const FIRST_TRIALS = 30;
const CACHED_TRIALS = 300;

try {
  const { createMessages } = await server.ssrLoadModule(
    "/core/i18n/messages.ts",
  );
  const en = (await server.ssrLoadModule("/i18n/en.json")).default;
  const mr = (await server.ssrLoadModule("/i18n/mr.json")).default;

  // Distinct keys drawn round-robin from the real catalogues, so plain texts, arguments,
  // numbers and plurals appear in their real proportions.
  const sourceKeys = Object.keys(en);
  const tables = { en: {}, mr: {} };
  const keys = [];
  for (let i = 0; i < KEY_COUNT; i += 1) {
    const source = sourceKeys[i % sourceKeys.length];
    const key = `bench.${i}.${source}`;
    tables.en[key] = en[source];
    tables.mr[key] = mr[source];
    keys.push(key);
  }
  const values = {
    count: 3,
    used: 120,
    max: 1000,
    size: 115,
    days: 7,
    version: "1.0.0",
    platform: "linux",
    minimum: "1.2.0",
    school: "Model Junior College",
    classroom: "XI A",
    text: "Bring your practical journals.",
    title: "Unit test 2",
    current: "Light",
    next: "Dark",
    posted: "29 Oct 2026",
    until: "5 Nov 2026",
  };

  const lookUpAll = (messages) => {
    let fellBack = 0;
    for (const key of keys)
      if (messages.text(key, values) === key) fellBack += 1;
    return fellBack;
  };
  const median = (samples) =>
    [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
  const timeOnce = (work) => {
    const start = process.hrtime.bigint();
    work();
    return Number(process.hrtime.bigint() - start) / 1e6;
  };

  const rows = [];
  for (const locale of ["en", "mr"]) {
    const warm = createMessages(locale, tables);
    const fellBack = lookUpAll(warm);
    if (fellBack > 0)
      throw new Error(`${fellBack} ${locale} messages fell back to their key`);
    for (let i = 0; i < 20; i += 1) lookUpAll(createMessages(locale, tables));

    const first = Array.from({ length: FIRST_TRIALS }, () =>
      timeOnce(() => lookUpAll(createMessages(locale, tables))),
    );
    const cached = Array.from({ length: CACHED_TRIALS }, () =>
      timeOnce(() => lookUpAll(warm)),
    );
    rows.push({ locale, first: median(first), cached: median(cached) });
  }

  console.log(
    `message lookup, ${KEY_COUNT} keys, median of ${FIRST_TRIALS} first / ${CACHED_TRIALS} cached passes`,
  );
  console.log(
    "locale  first pass ms  cached pass ms  first µs/key  cached µs/key  first/cached",
  );
  for (const { locale, first, cached } of rows) {
    console.log(
      [
        locale.padEnd(6),
        first.toFixed(2).padStart(13),
        cached.toFixed(2).padStart(15),
        ((first * 1000) / KEY_COUNT).toFixed(2).padStart(13),
        ((cached * 1000) / KEY_COUNT).toFixed(2).padStart(14),
        `${(first / cached).toFixed(1)}x`.padStart(13),
      ].join(" "),
    );
  }
} finally {
  await server.close();
}
