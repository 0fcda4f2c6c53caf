// The web build's program under Node, as a command: standard input is what
// the user typed, standard output what the terminal was given, and the exit
// status the program's. The suite's fixtures and the model run it so.
//   node web_host.mjs MODULE.js
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

const createProgram = createRequire(import.meta.url)(resolve(process.argv[2]));
const input = readFileSync(0);
let position = 0;

createProgram({
  // All of the input is there at once, and a file's end is reported on
  // every read from it, as on a console.
  hostRead: (size, deliver) => {
    const bytes = input.subarray(position, position + size);
    position += bytes.length;
    deliver(bytes);
  },
  hostWrite: (bytes) => {
    process.stdout.write(bytes);
    return bytes.length;
  },
  hostError: (bytes) => process.stderr.write(bytes),
  // A long calculation's turn: the page's worker gives its event loop one.
  hostTurn: (resume) => setImmediate(resume),
  // The runtime's own way out under Node is process.exit, which drops what
  // a full pipe has not yet taken: the status is set instead, and Node ends
  // once all of the output is written.
  quit: (status, toThrow) => {
    process.exitCode = status;
    throw toThrow;
  },
  print: (text) => process.stderr.write(text + "\n"),
  printErr: (text) => process.stderr.write(text + "\n"),
});
