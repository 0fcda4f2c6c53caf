// The program's first words, what it writes before its first read (its
// title and first prompt), as it writes them: run under Node at build time
// from the worker's own code (quorvelantimo_worker.js, see web_bundle.mjs),
// in a scope that stands in for a worker's. The page shows them as soon as
// its terminal is open, with no program to start on the way, and checks
// them against what its program says first (see src/page_program.js).
// Written as a module that exports them as firstWords, which the page's
// bundle takes in (see src/page_program.js).
//   node web_first_words.mjs WORKER_JS OUTPUT
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { runInThisContext } from "node:vm";

const [workerJs, output] = process.argv.slice(2);
// The module's own code for Node is a CommonJS script's.
globalThis.require = createRequire(resolve(workerJs));
globalThis.__dirname = dirname(resolve(workerJs));
const worker = runInThisContext(readFileSync(workerJs, "utf8") + "\nquorvelantimoWorker;", {
  filename: workerJs,
});

const written = [];
// An end or an error before the first read: no first words to show. Said
// once the program is back here, not thrown through the module's own code.
/** @type {Error | null} */
let failure = null;
const scope = {
  onmessage: null,
  postMessage(message) {
    if ("write" in message) {
      written.push(...message.write.map((bytes) => Buffer.from(bytes)));
    } else {
      failure ??= new Error("the program " + JSON.stringify(message) + " before its first read");
    }
  },
  addEventListener() {},
  close() {},
};
worker(scope);
// The host writes at the program's first read, which waits for a line that
// never comes.
if (failure !== null) {
  throw failure;
}
const first = Buffer.concat(written);
// As text, which the page encodes again: only if that gives the same bytes.
const text = new TextDecoder("utf-8", { fatal: true }).decode(first);
if (first.length === 0 || !Buffer.from(text, "utf8").equals(first)) {
  throw new Error("the program's first words are not text: " + first.toString("hex"));
}
writeFileSync(output, "export const firstWords = " + JSON.stringify(text) + ";\n");
