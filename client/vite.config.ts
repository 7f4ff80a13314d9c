import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { eagerImportsPlugin, englishCataloguePreload } from "./core/boot/eagerImportsPlugin";
import { veridexTokens } from "./core/theme/tokensPlugin";
import { welcomePrerender } from "./core/boot/welcomePrerenderPlugin";

const here = dirname(fileURLToPath(import.meta.url));

const define = {
  __VERIDEX_SUPPORT_EMAIL__: JSON.stringify(
    process.env.VERIDEX_SUPPORT_EMAIL ?? "support@veridex.app",
  ),
  __VERIDEX_SIGNIN_INFO_LABEL__: JSON.stringify(
    process.env.VERIDEX_SIGNIN_INFO_LABEL ?? "veridex-desktop-signin-v1",
  ),
};
const tokens = () => veridexTokens({ tokensFile: resolve(here, "core/theme/tokens.css") });

// The built files are compiled into the host and served under a strict policy (script-src
// 'self'): one entry module with chunks it loads on demand (the demo workspace, the teaching
// and administration screens), one style sheet, no inline script and no preload polyfill (its
// fetch is refused there). Ahead of the entry, a small script shows the welcome the page is
// built with.
export default defineConfig({
  root: here,
  base: "/",
  plugins: [
    react(),
    tokens(),
    eagerImportsPlugin(),
    englishCataloguePreload(),
    welcomePrerender({ root: here, define, plugins: [tokens()] }),
  ],
  publicDir: false,
  define,
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // Chunks are named after the part of the app they carry, so a build report reads plainly.
        chunkFileNames: (chunk) => {
          if (chunk.isEntry) return "assets/[name]-[hash].js";
          const from = chunk.facadeModuleId ?? chunk.moduleIds[0] ?? "";
          const part = /\/client\/(demo|teaching|admin|student|shared|core)\//.exec(from)?.[1];
          return `assets/${part ?? "[name]"}-[hash].js`;
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./vitest.setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    // Screen tests mount the whole demo school; on a loaded two-core runner one can take several
    // seconds, which says nothing about the app.
    testTimeout: 20000,
    hookTimeout: 20000,
  },
});
