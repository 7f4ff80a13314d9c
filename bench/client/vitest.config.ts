import { resolve } from "node:path";

// Runs the client benchmarks with the client's own modules; not part of the test command.
export default {
  root: resolve(import.meta.dirname, "../.."),
  test: {
    environment: "node",
    globals: true,
    include: ["bench/client/**/*.bench.ts"],
    testTimeout: 300000,
  },
};
