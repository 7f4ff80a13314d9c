import { resolve } from "node:path";

// Bundles the long-test bench's demo server as the demo's own config does:
// `cd client && npx vite build --config ../bench/desktop/vite.server.config.ts`.
export default {
  root: resolve(import.meta.dirname, "../../client"),
  publicDir: false,
  logLevel: "warn",
  ssr: { noExternal: true },
  build: {
    ssr: resolve(import.meta.dirname, "long_test_server.ts"),
    outDir: resolve(import.meta.dirname, "../../build/lab/long-test-server"),
    emptyOutDir: true,
    target: "node20",
    minify: false,
    rollupOptions: {
      output: { entryFileNames: "long-test-server.mjs", format: "es" },
    },
  },
};
