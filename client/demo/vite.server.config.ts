import { resolve } from "node:path";
import { defineConfig } from "vite";

// Bundles the demo service's loopback server into one module that plain Node runs:
// `npx vite build --config demo/vite.server.config.ts`, then `node ../build/demo-server/demo-server.mjs --port 0`.
export default defineConfig({
  root: resolve(import.meta.dirname, ".."),
  publicDir: false,
  logLevel: "warn",
  // Everything goes into the bundle: it runs from the build tree, where no node_modules is at hand
  // for the libraries the demo's areas import (the import parsers, say).
  ssr: { noExternal: true },
  build: {
    ssr: resolve(import.meta.dirname, "cli.ts"),
    outDir: resolve(import.meta.dirname, "../../build/demo-server"),
    emptyOutDir: true,
    target: "node20",
    minify: false,
    rollupOptions: { output: { entryFileNames: "demo-server.mjs", format: "es" } },
  },
});
