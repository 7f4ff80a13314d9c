import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { veridexTokens } from "./core/theme/tokensPlugin";

// The built files are compiled into the host and served under a strict policy: one module,
// one style sheet, no inline script and no preload polyfill (its fetch is refused there).
export default defineConfig({
  root: resolve(__dirname),
  base: "/",
  plugins: [react(), veridexTokens({ tokensFile: resolve(__dirname, "core/theme/tokens.css") })],
  publicDir: false,
  define: {
    __VERIDEX_SUPPORT_EMAIL__: JSON.stringify(process.env.VERIDEX_SUPPORT_EMAIL ?? "support@veridex.app"),
    __VERIDEX_SIGNIN_INFO_LABEL__: JSON.stringify(
      process.env.VERIDEX_SIGNIN_INFO_LABEL ?? "veridex-desktop-signin-v1",
    ),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: { inlineDynamicImports: true },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./vitest.setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
  },
});
