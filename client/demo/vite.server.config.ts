import { resolve } from "node:path";
import { defineConfig } from "vite";

// Bundles the demo service's loopback server into one module that plain Node runs:
// `npx vite build --config demo/vite.server.config.ts`, then `node ../build/demo-server/demo-server.mjs --port 0`.
export default defineConfig({
  root: resolve(import.meta.dirname, ".."),
  publicDir: false,
  logLevel: "warn",
  build: {
    ssr: resolve(import.meta.dirname, "cli.ts"),
    outDir: resolve(import.meta.dirname, "../../build/demo-server"),
    emptyOutDir: true,
    target: "node20",
    minify: false,
    rollupOptions: { output: { entryFileNames: "demo-server.mjs", format: "es" } },
  },
});
