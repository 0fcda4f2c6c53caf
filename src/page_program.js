// The program, in a worker of its own (see worker_host.js), made from the
// page's own copy of its code: a page opened from the file system may not
// start a worker from a file. Where the page may start none (a viewer's
// policy may forbid workers, and an engine may refuse one to a page of an
// opaque origin, as a mail or file viewer shows a file), the program runs
// in the page itself (page_runner.js) rather than not at all.
//
// A worker says its first word 10 to 30 ms after it is made, most of that
// waiting for the page's own thread, busy making the terminal meanwhile;
// running the program in the page up to its first read cost WebKit 4 to 6
// ms more on the way there, and reading the program's code 1 to 3. So the
// terminal shows the program's first words (its title and first prompt) as
// the build wrote them down, running the same program under Node
// (first_words.js, see cmake/web_first_words.mjs), and the
// program's code comes, and the program starts, once the terminal has drawn
// them. Its own first words are those, and are not shown again; words that
// differ are shown, and said as a fault. Not started sooner: made as the
// page is read, before xterm.js has run, the worker now and then left
// Firefox unable to open any page from the file system once the tab was
// closed, a few browsers in ten side by side.
import { firstWords } from "./first_words.js";
import { inPage as runnerInPage } from "./page_runner.js";

// What the program says goes to the page's listener (see listen).
/** @type {(event: { data: any }) => void} */
let heard;
let ended = false;

// A refusal comes either at once or as an error before the worker's first
// word; what the page has said to it by then is said again to the program
// in the page.
const inWorker = (program) => {
  const source = new Blob([workerSource()], { type: "text/javascript" });
  const sourceUrl = URL.createObjectURL(source);
  let worker;
  try {
    worker = new Worker(sourceUrl);
  } catch (refused) {
    URL.revokeObjectURL(sourceUrl);
    throw refused;
  }
  let spoken = false;
  let early = [];
  // Its first write or its end says the program runs there; the blob may
  // go. What it says of an error before then (a module that could not
  // start says so, then fails) is not that.
  worker.onmessage = (event) => {
    if (!spoken && ("write" in event.data || "exit" in event.data)) {
      spoken = true;
      early = [];
      URL.revokeObjectURL(sourceUrl);
    }
    fromProgram(event);
  };
  worker.onerror = (event) => {
    if (spoken || ended) {
      console.error("quorvelantimo: " + event.message);
      return;
    }
    event.preventDefault();
    worker.onmessage = null;
    worker.terminate();
    URL.revokeObjectURL(sourceUrl);
    program.runner = inPage(program);
    for (const message of early) {
      program.runner.postMessage(message);
    }
  };
  return {
    postMessage(message) {
      if (!spoken) {
        early.push(message);
      }
      worker.postMessage(message);
    },
    terminate() {
      worker.terminate();
      URL.revokeObjectURL(sourceUrl);
    },
  };
};

const inPage = (program) => {
  runInPage();
  const runner = runnerInPage(quorvelantimoWorker, fromProgram);
  program.where = "page";
  program.host = runner.host;
  return runner;
};

// What the terminal has shown of the first words, which the program's
// first writes repeat.
let repeated = new Uint8Array(0);

// A write of the program's, less what was shown of it already.
function unrepeated(bytes) {
  const same = Math.min(bytes.length, repeated.length);
  let at = 0;
  while (at < same && bytes[at] === repeated[at]) {
    at++;
  }
  if (at < same) {
    // Not the same program's words: the rest is shown, and the fault said.
    console.error("quorvelantimo: the program's first words differ from the page's");
    repeated = new Uint8Array(0);
    return bytes.subarray(at);
  }
  repeated = repeated.subarray(at);
  return bytes.subarray(at);
}

function fromProgram(event) {
  const message = event.data;
  if (repeated.length === 0 || !("write" in message)) {
    heard(event);
    return;
  }
  const write = message.write.map(unrepeated).filter((bytes) => bytes.length > 0);
  if (write.length > 0) {
    heard({ data: { write } });
  }
}

// The program's code, the worker's function (quorvelantimo.js): in the
// one file, a block of its text that the page has not run (see
// cmake/web_single.cmake); in the folder, a script of its own, loaded
// once the first prompt is drawn. Neither is on the way to it. The
// block stands after the page's scripts. Either way its function,
// quorvelantimoWorker, is the window's: a script loaded late, or run from
// a block, hands the page nothing but what it names there.
const block = () => document.getElementById("quorvelantimo-program");
const blockText = () => /** @type {string} */ (/** @type {HTMLElement} */ (block()).textContent);

// The worker's whole script.
function workerSource() {
  return typeof quorvelantimoWorker === "function"
    ? "(" + quorvelantimoWorker.toString() + ")(self);\n"
    : blockText() + "\nquorvelantimoWorker(self);\n";
}

// The worker's function in the page itself, where no worker may start:
// the one file's block run as a script of its own, which its policy
// allows by the block's hash.
function runInPage() {
  if (typeof quorvelantimoWorker !== "function") {
    const script = document.createElement("script");
    script.text = blockText();
    document.head.appendChild(script);
  }
}

// The program until it is started: what the page hands over before then
// starts it, and waits until it has.
const handed = [];
let starting = false;
const waiting = {
  postMessage(message) {
    handed.push(message);
    start();
  },
  terminate: () => {},
};

function start() {
  if (ended || starting) {
    return;
  }
  starting = true;
  withCode(() => {
    if (ended) {
      return;
    }
    try {
      program.runner = inWorker(program);
    } catch (refused) {
      program.runner = inPage(program);
    }
    for (const message of handed.splice(0)) {
      program.runner.postMessage(message);
    }
  });
}

// `then` once the program's code is there to start.
function withCode(then) {
  if (block() || typeof quorvelantimoWorker === "function") {
    then();
    return;
  }
  const script = document.createElement("script");
  script.src = "quorvelantimo.js";
  script.onload = then;
  script.onerror = () => console.error("quorvelantimo: quorvelantimo.js did not load");
  document.head.appendChild(script);
}

export const program = {
  where: "worker",
  host: undefined,
  runner: waiting,
  postMessage(message) {
    program.runner.postMessage(message);
  },
  terminate() {
    ended = true;
    program.runner.terminate();
  },
  // What the program says goes to `hear`, its first words at once.
  listen(hear) {
    heard = hear;
    repeated = new TextEncoder().encode(firstWords);
    hear({ data: { write: [repeated] } });
  },
  // The program itself, once its first words are drawn (see page.js's
  // settle); a line handed over before then starts it sooner.
  start,
};
