/* global URL, console, process */
// Lints the host's bridge script, plain JavaScript outside this folder that the window runs
// before any page script.
import js from "@eslint/js";
import { ESLint } from "eslint";
import globals from "globals";

const eslint = new ESLint({
  cwd: new URL("..", import.meta.url).pathname,
  overrideConfigFile: true,
  overrideConfig: [
    {
      files: ["host/platform/bridge.js"],
      languageOptions: { sourceType: "script", globals: { ...globals.browser } },
      rules: { ...js.configs.recommended.rules, "no-eval": "error", "no-implied-eval": "error" },
    },
  ],
});
const results = await eslint.lintFiles(["host/platform/bridge.js"]);
const formatter = await eslint.loadFormatter("stylish");
const text = await formatter.format(results);
if (text) console.log(text);
if (results.some((r) => r.errorCount > 0 || r.warningCount > 0)) process.exitCode = 1;
