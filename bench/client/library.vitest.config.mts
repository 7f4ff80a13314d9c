import { resolve } from "node:path";

const modules = resolve(import.meta.dirname, "../../client/node_modules");

// The library benchmark renders screens, so it runs in jsdom with the client's own React and
// Testing Library; not part of the test command.
export default {
  root: resolve(import.meta.dirname, "../.."),
  resolve: {
    alias: [{ find: /^(@testing-library\/react|react-dom|react)(\/.*)?$/, replacement: `${modules}/$1$2` }],
  },
  define: {
    __VERIDEX_SUPPORT_EMAIL__: JSON.stringify("support@veridex.app"),
    __VERIDEX_SIGNIN_INFO_LABEL__: JSON.stringify("veridex-desktop-signin-v1"),
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["bench/client/library.bench.tsx"],
    testTimeout: 300000,
  },
};
