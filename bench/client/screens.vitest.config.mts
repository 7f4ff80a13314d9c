import { resolve } from "node:path";

const modules = resolve(import.meta.dirname, "../../client/node_modules");

// The screens benchmark renders screens, so it runs in jsdom with the client's own React and
// Testing Library; not part of the test command.
export default {
  root: resolve(import.meta.dirname, "../.."),
  resolve: {
    alias: [
      {
        find: /^(@testing-library\/react|react-dom|react)(\/.*)?$/,
        replacement: `${modules}/$1$2`,
      },
    ],
  },
  // The production JSX runtime, to match the production React below.
  oxc: { jsx: { development: false } },
  define: {
    __VERIDEX_SUPPORT_EMAIL__: JSON.stringify("support@veridex.app"),
    __VERIDEX_SIGNIN_INFO_LABEL__: JSON.stringify("veridex-desktop-signin-v1"),
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["bench/client/screens.bench.tsx"],
    // The production build of React, as the app ships it.
    env: { NODE_ENV: "production" },
    testTimeout: 300000,
  },
};
