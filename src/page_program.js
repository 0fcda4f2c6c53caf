// The program, in a worker of its own (see worker_host.js), made from the
// page's own copy of its code: a page opened from the file system may not
// start a worker from a file. Where the page may start none (a viewer's
// policy may forbid workers, and an engine may refuse one to a page of an
// opaque origin, as a mail or file viewer shows a file), the program runs
// in the page itself (page_runner.js) rather than not at all.
//
// A worker says its first word 10 to 30 ms after it is made, most of that
// waiting for the page's own thread, busy making the terminal meanwhile:
// on the way to the first prompt it would take longer than the terminal
// itself. So the page first runs the program itself up to its first read,
// a few milliseconds, as the page begins (page.js), and shows what that copy
// says once the terminal is open. The worker is made once the terminal has
// drawn it, and its first words, the same, are not shown again. Until the
// worker has spoken, the copy waits at its first read: it is the program,
// should the worker be refused. Not made sooner: made as the page is read,
// before xterm.js has run, the worker now and then left Firefox unable to
// open any page from the file system once the tab was closed, a few
// browsers in ten side by side.
"use strict";

{
  const held = [];
  let listener = (event) => held.push(event);
  const heard = (event) => listener(event);
  let ended = false;

  // A refusal comes either at once or as an error before the worker's first
  // word; what the page has said to it by then is said again to the page's
  // own, the copy where there is one.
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
    // Its first write or its end says the program runs there; the blob and
    // the copy may go. What it says of an error before then (a module that
    // could not start says so, then fails) is not that.
    worker.onmessage = (event) => {
      if (!spoken && ("write" in event.data || "exit" in event.data)) {
        spoken = true;
        early = [];
        URL.revokeObjectURL(sourceUrl);
        copy?.terminate();
        copy = null;
      }
      fromWorker(event);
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
      program.runner = copy ? useCopy() : inPage(program);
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
    const runner = quorvelantimoRunner.inPage(heard);
    program.where = "page";
    program.host = runner.host;
    return runner;
  };

  // The page's copy, run to its first read: null where the page may run no
  // WebAssembly of its own, and the worker alone is the program.
  let copy = null;
  // What the copy has shown so far, which the worker's first writes repeat.
  let repeated = new Uint8Array(0);

  // A worker's write, less what the copy has shown of it already.
  function unrepeated(bytes) {
    const same = Math.min(bytes.length, repeated.length);
    let at = 0;
    while (at < same && bytes[at] === repeated[at]) {
      at++;
    }
    if (at < same) {
      // Not the same program's words: the rest is shown, and the fault said.
      console.error("quorvelantimo: the worker's first words differ from the page's copy");
      repeated = new Uint8Array(0);
      return bytes.subarray(at);
    }
    repeated = repeated.subarray(at);
    return bytes.subarray(at);
  }

  function fromWorker(event) {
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

  function fromCopy(event) {
    const message = event.data;
    if (program.runner === waiting && "write" in message) {
      const joined = new Uint8Array(repeated.length +
                                    message.write.reduce((sum, bytes) => sum + bytes.length, 0));
      joined.set(repeated);
      let at = repeated.length;
      for (const bytes of message.write) {
        joined.set(bytes, at);
        at += bytes.length;
      }
      repeated = joined;
    }
    heard(event);
  }

  // The program until the worker is made: what the page hands over before
  // then makes it at once, for the worker.
  const waiting = {
    postMessage(message) {
      makeWorker();
      program.runner.postMessage(message);
    },
    terminate: () => {},
  };

  function makeWorker() {
    if (ended || program.runner !== waiting) {
      return;
    }
    try {
      program.runner = inWorker(program);
    } catch (refused) {
      program.runner = copy ? useCopy() : inPage(program);
    }
  }

  // The copy as the program, the worker refused.
  function useCopy() {
    program.where = "page";
    program.host = copy.host;
    repeated = new Uint8Array(0);
    return copy;
  }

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
      copy?.terminate();
    },
    start() {
      program.runner = waiting;
      try {
        copy = quorvelantimoRunner.inPage(fromCopy);
      } catch (error) {
        // The worker alone, made as the terminal listens.
        console.warn("quorvelantimo: the program is not run ahead in the page: " + error.message);
        copy = null;
      }
    },
    // What the program says goes to `hear` from now on, what it has said
    // so far first; the worker comes once that is drawn.
    listen(hear) {
      listener = hear;
      for (const event of held.splice(0)) {
        hear(event);
      }
      if (program.runner === waiting) {
        if (document.hidden) {
          setTimeout(makeWorker);
        } else {
          requestAnimationFrame(() => setTimeout(makeWorker));
        }
      }
    },
  };
  globalThis.quorvelantimoProgram = program;
}
