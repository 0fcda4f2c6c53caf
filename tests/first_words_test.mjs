// The build's script that writes down the program's first words
// (cmake/web_first_words.mjs), run on stand-ins for the program's worker
// function: a program that writes its first words and waits for a line has
// them written down; one that ends or errs before its first read fails the
// build, with nothing written for the page to show.
//   node --test first_words_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const script = new URL("../cmake/web_first_words.mjs", import.meta.url).pathname;

// Each row: what the stand-in does once made (its scope is `scope`), and
// the first words written down, or null where the script must fail.
const rows = [
  // Its title, then a read that waits: the title is the first words.
  ["writes, then waits for a line", `scope.postMessage({ write: [title] });`, "Judul\n"],
  // Its title, then its end before any read: no prompt to show.
  [
    "writes, then ends before its first read",
    `scope.postMessage({ write: [title] }); scope.postMessage({ exit: 1 });`,
    null,
  ],
  // Its title, then the runtime's word of an error.
  [
    "writes, then errs before its first read",
    `scope.postMessage({ write: [title] }); scope.postMessage({ error: "abort" });`,
    null,
  ],
];

for (const [name, body, words] of rows) {
  test(name, (t) => {
    const dir = mkdtempSync(join(tmpdir(), "quorvelantimo-first-words-"));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    const worker = join(dir, "worker.js");
    const output = join(dir, "first_words.js");
    // A script as web_bundle.mjs writes the worker's: one function, its
    // body the program.
    writeFileSync(
      worker,
      "function quorvelantimoWorker(scope) {\n" +
        '  const title = new TextEncoder().encode("Judul\\n");\n  ' +
        body +
        "\n}\n",
    );
    const run = spawnSync(process.execPath, [script, worker, output], { encoding: "utf8" });
    if (words === null) {
      assert.notEqual(run.status, 0, "the status");
      assert.ok(!existsSync(output), "no first words written down");
    } else {
      assert.equal(run.status, 0, run.stderr);
      assert.equal(
        readFileSync(output, "utf8"),
        "export const firstWords = " + JSON.stringify(words) + ";\n",
      );
    }
  });
}
