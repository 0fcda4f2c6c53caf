// The page's scripts, bundled by esbuild from the page's modules (src/*.js):
//
// - page: page.js, the one script the page loads, its modules and xterm.js
//   with its fit addon in one immediately run function, so that no name of
//   theirs is the window's. Every script a browser loads costs it a few
//   milliseconds on the way to the first prompt, however small. The
//   program's first words (first_words.js, see web_first_words.mjs) are
//   the build's: FIRST_WORDS is that file.
// - worker: quorvelantimo.js, the program's module (emscripten's output,
//   PROGRAM, imported as ./program.js) and the worker's host as the body
//   of one function, quorvelantimoWorker(scope), whose source the page
//   hands to a worker: a page opened from the file system may start a
//   worker only from a blob of its own, not from a file. The function
//   takes the scope it runs in (see worker_host.js), and its text holds
//   the whole program, which is why it is a function's body and no module
//   of the page's: a function's source is its text alone. The module is a
//   CommonJS script; under Node (web_first_words.mjs) its own require
//   gives it Node's files.
//   node web_bundle.mjs page|worker OUTPUT FIRST_WORDS|PROGRAM
import { build } from "esbuild";
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";

const [kind, output, made] = process.argv.slice(2);
const src = fileURLToPath(new URL("../src/", import.meta.url));

// The build's own file in place of the one a module names beside it.
const fromBuild = (name, path) => ({
  name,
  setup(build) {
    build.onResolve({ filter: new RegExp("^\\./" + name.replace(".", "\\.") + "$") }, () => ({
      path: resolve(path),
    }));
  },
});

/** @type {import("esbuild").BuildOptions} */
const common = {
  bundle: true,
  format: "iife",
  outfile: output,
  logLevel: "warning",
  // xterm.js comes minified: printed again as it is read, it would be half
  // as large again, and the one file past its 450 KB.
  minify: true,
};

if (kind === "page") {
  await build({
    ...common,
    entryPoints: [src + "page.js"],
    plugins: [fromBuild("first_words.js", made)],
  });
} else if (kind === "worker") {
  await build({
    ...common,
    stdin: { contents: 'import host from "./worker_host.js";\nhost(scope);\n', resolveDir: src },
    plugins: [fromBuild("program.js", made)],
    // The module's own requires, for Node alone.
    external: ["fs", "path", "crypto"],
    banner: { js: "function quorvelantimoWorker(scope) {" },
    footer: { js: "}" },
  });
} else {
  throw new Error("web_bundle.mjs: page or worker, not " + kind);
}
