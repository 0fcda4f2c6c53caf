// The JavaScript's lint (lint.eslint): the page's modules, its service
// worker's template, the build's scripts, and the tests' and benchmarks'
// own, each with the names its place gives it.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["build/", "dist/", "node_modules/"] },
  js.configs.recommended,
  {
    files: ["src/*.js"],
    languageOptions: {
      sourceType: "module",
      // The program's function is the window's (see src/page_program.js).
      globals: { ...globals.browser, quorvelantimoWorker: "readonly" },
    },
  },
  {
    files: ["src/sw.js.in"],
    languageOptions: { sourceType: "script", globals: globals.serviceworker },
  },
  {
    // They run under Node, and hand the pages they drive functions to run
    // there.
    files: ["cmake/*.mjs", "tests/*.mjs", "bench/*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // Linked into the web build's unit test, in the emscripten runtime's
    // scope.
    files: ["tests/web_environment.js"],
    languageOptions: {
      sourceType: "script",
      globals: { Module: "writable", ENV: "readonly", process: "readonly" },
    },
  },
  {
    rules: {
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
];
