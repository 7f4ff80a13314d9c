import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { access, mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { byTestId, chromiumArgs, chromiumPath, clientDir, repoRoot, startStaticServer } from "./harness.mjs";

const { chromium } = createRequire(join(clientDir, "package.json"))("playwright-core");

const out = join(repoRoot, "e2e/.out/browser");
const BUNDLED_DEVANAGARI = "**/noto-sans-devanagari-*";

// Two words with the same shape of code points (consonant, consonant, vowel sign, consonant,
// vowel sign): drawn as missing-glyph boxes they are pixel for pixel the same picture; drawn
// with real Devanagari glyphs they are not.
const WORD = "मराठी";
const OTHER_WORD = "कपाळी";

// Latin-only fonts that Chromium may fall back to. The machine's own Devanagari fonts (Noto,
// Lohit) are hidden from it, so the only Devanagari the page can draw with is the bundled one.
const LATIN_ONLY = [
  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
];

let site;
let browser;
let fontDir;

async function latinOnlyFontconfig(dir) {
  const fonts = [];
  for (const file of LATIN_ONLY) {
    try {
      await access(file);
      fonts.push(file);
    } catch {
      // Not installed here; the other one will do.
    }
  }
  assert.ok(fonts.length > 0, `none of ${LATIN_ONLY.join(", ")} is installed (Debian: fonts-dejavu-core)`);
  await mkdir(join(dir, "cache"));
  const escape = (text) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;");
  const conf = join(dir, "fonts.conf");
  await writeFile(
    conf,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
${fonts.map((f) => `  <dir>${escape(f.slice(0, f.lastIndexOf("/")))}</dir>`).join("\n")}
  <cachedir>${escape(join(dir, "cache"))}</cachedir>
  <selectfont><acceptfont>${fonts.map((f) => `<glob>${escape(f)}</glob>`).join("")}</acceptfont>
  <rejectfont><glob>*</glob></rejectfont></selectfont>
</fontconfig>
`,
  );
  return conf;
}

before(async () => {
  site = await startStaticServer();
  fontDir = await mkdtemp(join(tmpdir(), "vx-e2e-fonts-"));
  const conf = await latinOnlyFontconfig(fontDir);
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    env: { ...process.env, FONTCONFIG_FILE: conf },
  });
  await mkdir(out, { recursive: true });
});

after(async () => {
  await browser?.close().catch(() => {});
  await site?.close();
  if (fontDir) await rm(fontDir, { recursive: true, force: true });
});

const hash = (bytes) => createHash("sha256").update(bytes).digest("hex");

// Opens the welcome screen in Marathi in a fresh context, with or without the bundled
// Devanagari font, and answers what it drew and what the page says about its fonts.
async function renderWelcome({ blockFont }) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    locale: "en-IN",
    timezoneId: "Asia/Kolkata",
  });
  try {
    const page = await context.newPage();
    const errors = [];
    const blocked = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("response", (response) => {
      if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) {
        errors.push(`${response.status()} ${response.url()}`);
      }
    });
    if (blockFont) {
      await page.route(BUNDLED_DEVANAGARI, (route) => {
        blocked.push(route.request().url());
        return route.fulfill({ status: 404, body: "" });
      });
    }
    await page.goto(site.url);
    await byTestId(page, "welcome").waitFor({ timeout: 15000 });
    await byTestId(page, "welcome-language-mr").click();
    await page.waitForFunction(() => document.documentElement.lang === "mr");
    const facts = await page.evaluate(
      async ([word, other]) => {
        const title = document.querySelector(".vx-welcome__title");
        const style = getComputedStyle(title);
        const font = `${style.fontWeight} 48px ${style.fontFamily}`;
        const loads = await document.fonts.load(`48px "Noto Sans Devanagari"`, word).catch(() => []);
        await document.fonts.ready;
        // Draws one word on its own canvas with the title's own font list and answers its pixels.
        const draw = (text) => {
          const canvas = document.createElement("canvas");
          canvas.width = 320;
          canvas.height = 96;
          const ctx = canvas.getContext("2d");
          ctx.fillStyle = "#fff";
          ctx.fillRect(0, 0, canvas.width, canvas.height);
          ctx.fillStyle = "#000";
          ctx.font = font;
          ctx.textBaseline = "middle";
          ctx.fillText(text, 8, 48);
          return canvas.toDataURL("image/png");
        };
        const devanagariFaces = [...document.fonts].filter(
          (f) => f.family.replaceAll('"', "") === "Noto Sans Devanagari" && f.unicodeRange.includes("U+900"),
        );
        return {
          title: title.textContent,
          checked: document.fonts.check(`48px "Noto Sans Devanagari"`, word),
          loaded: loads.length,
          faceStatus: devanagariFaces.map((f) => f.status),
          word: draw(word),
          other: draw(other),
        };
      },
      [WORD, OTHER_WORD],
    );
    const shot = await byTestId(page, "welcome").screenshot({ animations: "disabled" });
    await writeFile(join(out, blockFont ? "marathi-welcome-without-font.png" : "marathi-welcome.png"), shot);
    return { ...facts, screenshot: hash(shot), errors, blocked };
  } finally {
    await context.close();
  }
}

describe("the welcome screen in Marathi", () => {
  test("draws Devanagari with the bundled font, not missing-glyph boxes", { timeout: 60000 }, async () => {
    // The control first: without the bundled font nothing on this browser has Devanagari, so
    // both words come out as the same row of boxes. If they differ, some system font leaked in
    // and the comparison below would prove nothing.
    const without = await renderWelcome({ blockFont: true });
    assert.ok(without.blocked.length > 0, "the page never asked for the bundled Devanagari font");
    assert.ok(without.errors.every((e) => /noto-sans-devanagari-/.test(e)), without.errors.join("\n"));
    assert.match(without.title, /[\u0900-\u097f]/, "the welcome title is in Devanagari");
    assert.equal(without.word, without.other, "without the bundled font Devanagari should have no glyphs");
    assert.ok(!without.faceStatus.includes("loaded"));

    const bundled = await renderWelcome({ blockFont: false });
    assert.deepEqual(bundled.errors, [], "the page reported errors");
    assert.equal(bundled.title, without.title);
    assert.ok(bundled.faceStatus.includes("loaded"), `bundled Devanagari faces: ${bundled.faceStatus.join(", ")}`);
    assert.ok(bundled.loaded > 0, "document.fonts.load found no Noto Sans Devanagari face for Marathi text");
    assert.equal(bundled.checked, true, 'document.fonts.check says "Noto Sans Devanagari" is not ready');
    assert.notEqual(bundled.word, bundled.other, "two different Marathi words drew the same boxes");
    assert.notEqual(bundled.word, without.word);
    assert.notEqual(bundled.screenshot, without.screenshot, "the welcome screen looks the same without its font");
  });
});
