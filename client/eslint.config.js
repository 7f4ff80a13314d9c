import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The layers, top to bottom: app → roles (student, teaching, admin) → core (its host binding in
// core/host) → shared. Imports point down only, and a role never imports another role; see
// README.md. Sources are relative, so a layer is named by climbing out and into its folder.
const into = (...folders) => `^(\\.\\./)+(${folders.join("|")})(/|$)`;
const ROLES = ["student", "teaching", "admin"];

// Tests and their fixtures may drive the demo service as a fake; the layers hold for them too.
const TESTS = ["**/*.test.{ts,tsx}", "**/testing/**"];

function layer(files, patterns) {
  const rule = (list) => ({
    "@typescript-eslint/no-restricted-imports": ["error", { patterns: list }],
  });
  return [
    { files, ignores: TESTS, rules: rule(patterns) },
    {
      files: files.flatMap((glob) => TESTS.map((test) => glob.replace("**/*.{ts,tsx}", test))),
      rules: rule(patterns.filter((pattern) => pattern.message !== NO_DEMO)),
    },
  ];
}

const forbid = (folders, message, extra = {}) => ({ regex: into(...folders), message, ...extra });
const NOT_UP = "Imports point down only: app → roles → core → shared.";
const NO_ROLE =
  "A role never imports another role; what several roles use lives in core/ or shared/.";
const NO_DEMO =
  "The demo workspace is loaded only in demo mode, through the loader the entry (main.tsx) provides.";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "no-eval": "error",
      "no-implied-eval": "error",
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_" },
      ],
      // Each role merges its routes into core's route map by extending it.
      "@typescript-eslint/no-empty-object-type": [
        "error",
        { allowInterfaces: "with-single-extends" },
      ],
    },
  },
  ...layer(
    ["core/**/*.{ts,tsx}"],
    [forbid(["app", ...ROLES], `Core knows no role. ${NOT_UP}`), forbid(["demo"], NO_DEMO)],
  ),
  ...layer(
    ["shared/**/*.{ts,tsx}"],
    [
      // The bottom layer: what needs the app's localisation, files or records lives in core.
      forbid(["app", ...ROLES, "core", "i18n"], `Shared imports only its own files. ${NOT_UP}`),
      forbid(["demo"], NO_DEMO),
    ],
  ),
  ...layer(
    ["shared/model/**/*.{ts,tsx}"],
    [
      {
        regex: "^(?!\\./)",
        message: "The question and answer model is pure: it imports nothing but its own files.",
      },
    ],
  ),
  ...ROLES.flatMap((role) =>
    layer(
      [`${role}/**/*.{ts,tsx}`],
      [
        forbid(["app"], NOT_UP),
        forbid(
          ROLES.filter((other) => other !== role),
          NO_ROLE,
        ),
        forbid(["demo"], NO_DEMO),
      ],
    ),
  ),
  ...layer(
    ["demo/**/*.{ts,tsx}"],
    [
      forbid(["app"], "The demo workspace stands in for the service; it knows no screen."),
      // The demo answers in the service's shapes, which the catalogue declares; a role is a
      // client of it like any other.
      forbid(
        ROLES,
        "The demo workspace imports nothing from a role; its types are in core/service.",
      ),
    ],
  ),
  ...layer(["app/**/*.{ts,tsx}"], [forbid(["demo"], NO_DEMO)]),
  {
    // Every dialog is core's native modal <dialog>; a hand-made one would bring back its own
    // focus handling and leave the page behind it live.
    files: ["**/*.tsx"],
    ignores: ["core/ui/Dialog.tsx"],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector: "JSXAttribute[name.name='aria-modal']",
          message: "Use Dialog from core/ui/Dialog.tsx for every dialog.",
        },
        {
          selector: "JSXOpeningElement[name.name='dialog']",
          message: "Use Dialog from core/ui/Dialog.tsx for every dialog.",
        },
      ],
    },
  },
);
