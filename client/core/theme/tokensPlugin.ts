import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import type { Plugin } from "vite";

// The host fills in the nonce when it serves the page, so the placeholder must survive the build.
export const NONCE_PLACEHOLDER = "__VX_NONCE__";

const TOKENS_ELEMENT = /(<style id="vx-tokens" nonce="__VX_NONCE__">)[\s\S]*?(<\/style>)/;
const FONT_FILE = /\.woff2?$/;
export const EXPECTED_FONT_FILES = 48;
/** The script a page loads before anything shows: its entry and what the entry imports statically. */
export const INITIAL_SCRIPT_BUDGET_GZIP = 110 * 1024;

export function minifyCss(css: string): string {
  return css
    .replace(/\/\*[\s\S]*?\*\//g, "")
    .replace(/\s+/g, " ")
    .replace(/\s*([{};,])\s*/g, "$1")
    .replace(/:\s+/g, ":")
    .replace(/;}/g, "}")
    .trim();
}

// Writes the token sheet into the entry page's "vx-tokens" element. Text that could end the
// element early or be mistaken for the nonce placeholder is refused rather than escaped.
export function inlineTokens(html: string, css: string): string {
  const text = minifyCss(css);
  if (/<\/style/i.test(text) || text.includes(NONCE_PLACEHOLDER)) {
    throw new Error("tokens: the token sheet contains text that cannot be inlined");
  }
  if (!TOKENS_ELEMENT.test(html)) {
    throw new Error(
      'tokens: the entry page has no <style id="vx-tokens" nonce="__VX_NONCE__"> element',
    );
  }
  return html.replace(
    TOKENS_ELEMENT,
    (_match, open: string, close: string) => `${open}${text}${close}`,
  );
}

export interface BuiltFile {
  fileName: string;
  html?: string;
  /** A script's text, and the scripts it imports statically (loaded with it, not on demand). */
  code?: string;
  imports?: readonly string[];
}

/** Gzipped size of the page's scripts and every script they pull in statically, as the bench measures it. */
export function initialScriptGzip(files: readonly BuiltFile[], entries: readonly string[]): number {
  const byName = new Map(files.map((file) => [file.fileName, file]));
  const seen = new Set<string>();
  const visit = (name: string) => {
    if (seen.has(name)) return;
    seen.add(name);
    for (const next of byName.get(name)?.imports ?? []) visit(next);
  };
  for (const entry of entries) visit(entry);
  let total = 0;
  for (const name of seen) {
    const code = byName.get(name)?.code;
    if (code !== undefined) total += gzipSync(code, { level: 9 }).length;
  }
  return total;
}

// Problems in a finished build that the host's content policy or its file table would reject.
export function checkBuild(files: readonly BuiltFile[]): string[] {
  const problems: string[] = [];
  const count = (test: (name: string) => boolean) => files.filter((f) => test(f.fileName)).length;
  const sheets = count((n) => n.endsWith(".css"));
  // Chunks load by import() from the entry, so every script sits beside it under assets/.
  const scripts = files.filter((f) => f.fileName.endsWith(".js")).map((f) => f.fileName);
  for (const name of scripts) {
    if (!name.startsWith("assets/")) problems.push(`script outside assets/: ${name}`);
  }
  const fonts = count((n) => n.startsWith("assets/") && FONT_FILE.test(n));
  if (sheets !== 1) problems.push(`expected one style sheet, found ${sheets}`);
  if (fonts !== EXPECTED_FONT_FILES)
    problems.push(`expected ${EXPECTED_FONT_FILES} font files, found ${fonts}`);

  const page = files.find((f) => f.fileName === "index.html")?.html;
  if (page === undefined) {
    problems.push("no index.html");
    return problems;
  }
  if (!page.includes('<style id="vx-tokens" nonce="__VX_NONCE__">'))
    problems.push("vx-tokens element missing");
  // The charset declaration sits after the token sheet, beyond the first 1024 bytes where the
  // browser looks for it, so the page must not depend on it.
  if ([...page].some((ch) => ch.charCodeAt(0) > 0x7f))
    problems.push("non-ASCII text in index.html");
  for (const tag of page.match(/<style\b[^>]*>/gi) ?? []) {
    if (!tag.includes(`nonce="${NONCE_PLACEHOLDER}"`))
      problems.push(`style element without nonce: ${tag}`);
  }
  if (/<[^>]+\sstyle\s*=/i.test(page)) problems.push("style attribute in markup");
  const tags = page.match(/<script\b[^>]*>/gi) ?? [];
  for (const tag of tags) {
    if (!/\ssrc=/i.test(tag)) problems.push(`inline script: ${tag}`);
  }
  // The entry comes last; before it at most the script that shows the built welcome early.
  if (tags.length < 1 || tags.length > 2)
    problems.push(`expected the entry script and at most one before it, found ${tags.length}`);
  const sources = tags.flatMap((tag) => /\ssrc="\/([^"]+)"/i.exec(tag)?.[1] ?? []);
  for (const name of sources) {
    if (!scripts.includes(name)) problems.push(`script ${name} not built`);
  }
  if (sources.length > 0) {
    // Everything up to the welcome screen waits for these scripts; the rest loads on demand.
    const size = initialScriptGzip(files, sources);
    if (size > INITIAL_SCRIPT_BUDGET_GZIP)
      problems.push(
        `initial script ${(size / 1024).toFixed(1)} KiB gzip, over the ${INITIAL_SCRIPT_BUDGET_GZIP / 1024} KiB budget`,
      );
  }
  return problems;
}

// The bootstrap imports the same minified text, so the page and the script cannot drift apart.
export const TOKENS_MODULE_ID = "virtual:vx-tokens";
const RESOLVED_TOKENS_MODULE_ID = `\0${TOKENS_MODULE_ID}`;

export function veridexTokens(options: { tokensFile: string }): Plugin {
  const { tokensFile } = options;
  return {
    name: "veridex-tokens",
    resolveId: (id) => (id === TOKENS_MODULE_ID ? RESOLVED_TOKENS_MODULE_ID : undefined),
    load(id) {
      if (id !== RESOLVED_TOKENS_MODULE_ID) return undefined;
      this.addWatchFile(tokensFile);
      return `export default ${JSON.stringify(minifyCss(readFileSync(tokensFile, "utf8")))};`;
    },
    transformIndexHtml: {
      order: "post",
      handler: (html) => inlineTokens(html, readFileSync(tokensFile, "utf8")),
    },
    handleHotUpdate({ file, server }) {
      if (file === tokensFile) server.ws.send({ type: "full-reload" });
    },
    writeBundle(_options, bundle) {
      const files = Object.values(bundle).map((item) => ({
        fileName: item.fileName,
        html:
          item.type === "asset" && item.fileName === "index.html" ? String(item.source) : undefined,
        code: item.type === "chunk" ? item.code : undefined,
        imports: item.type === "chunk" ? item.imports : undefined,
      }));
      const problems = checkBuild(files);
      if (problems.length > 0) this.error(`build output: ${problems.join("; ")}`);
    },
  };
}
