// The program, started by the page just before it makes the terminal: it
// reaches its first prompt while the terminal opens and lays itself out. In
// a worker of its own (see worker_host.js), made from the page's own copy of
// its code: a page opened from the file system may not start a worker from
// a file. Where the page may start none (a viewer's policy may forbid
// workers, and an engine may refuse one to a page of an opaque origin, as a
// mail or file viewer shows a file), the program runs in the page itself
// (page_runner.js) rather than not at all. What it says before the page
// listens (page.js, once the terminal is open) is held, and handed over in
// order then.
//
// Not sooner than that: started as the page is read, before xterm.js has
// run, the worker now and then leaves Firefox unable to open any page from
// the file system once the tab is closed, a few browsers in ten side by
// side.
"use strict";

{
  const held = [];
  let listener = (event) => held.push(event);
  const heard = (event) => listener(event);
  let ended = false;

  // A refusal comes either at once or as an error before the worker's first
  // word; what the page has said to it by then is said again to the page's
  // own.
  const inWorker = (program) => {
    const source = new Blob(["(" + quorvelantimoWorker.toString() + ")(self);\n"],
                            { type: "text/javascript" });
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
    // Its first word says it has read its code; the blob may go.
    worker.addEventListener("message", () => {
      spoken = true;
      early = [];
      URL.revokeObjectURL(sourceUrl);
    }, { once: true });
    worker.onmessage = heard;
    worker.onerror = (event) => {
      if (spoken || ended) {
        console.error("quorvelantimo: " + event.message);
        return;
      }
      event.preventDefault();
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
      terminate: () => worker.terminate(),
    };
  };

  const inPage = (program) => {
    const runner = quorvelantimoRunner.inPage(heard);
    program.where = "page";
    program.host = runner.host;
    return runner;
  };

  const program = {
    where: "worker",
    host: undefined,
    runner: null,
    postMessage(message) {
      program.runner.postMessage(message);
    },
    terminate() {
      ended = true;
      program.runner.terminate();
    },
    start() {
      try {
        program.runner = inWorker(program);
      } catch (refused) {
        program.runner = inPage(program);
      }
    },
    // What the program says goes to `hear` from now on, what it has said
    // so far first.
    listen(hear) {
      listener = hear;
      for (const event of held.splice(0)) {
        hear(event);
      }
    },
  };
  globalThis.quorvelantimoProgram = program;
}
