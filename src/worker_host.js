// The program's side of the page, in a worker of its own: the host functions
// console_web.cpp calls. The page keeps the terminal, and the line editing
// and echo of a terminal's driver; the lines it hands over wait here, in the
// driver's input queue, so that the program reads typed-ahead or pasted
// lines one by one without asking the page for each. The build bundles this
// module and the program's module into the worker's function (see
// cmake/web_bundle.mjs). In a worker the calculation never holds up the
// page: it keeps drawing and hears every key meanwhile, and Ctrl-C ends the
// program by ending the worker.
import createQuorvelantimo from "./program.js";

// The host in the scope it runs in: the worker's own, or, where the page may
// start no worker, one that the page makes to run the program in itself, as
// a worker's face (see page_runner.js). A scope that gives hostTurn gives
// the module its turns in place of the worker's, and hostTurnDue when they
// are due: there a long calculation owes the page its frames (see
// power_web.cpp).
/**
 * @typedef {object} HostScope
 * @property {((event: { data: { input: (Uint8Array | null)[] } }) => void) | null} onmessage
 * @property {(message: object, transfer?: Transferable[]) => void} postMessage
 * @property {(type: string, listener: (event: any) => void) => void} addEventListener
 * @property {() => void} close
 * @property {{ turns: number, suspended?: number }} [quorvelantimo] the host's counts
 * @property {(resume: () => void) => void} [hostTurn]
 * @property {(since: number) => boolean} [hostTurnDue]
 */
/** @param {HostScope} scope */
export default function host(scope) {
  // Lines handed over and not yet read, and the end of input once typed.
  const ready = [];
  let ended = false;
  // The program's read, while it waits for a line.
  /** @type {{ size: number, deliver: (bytes: Uint8Array) => void } | null} */
  let waiting = null;

  // Serves the program's read, if it waits and there is something for it: a
  // line at most per read, as a terminal in canonical mode gives.
  function serve() {
    if (waiting === null || (ready.length === 0 && !ended)) {
      return;
    }
    const { size, deliver } = waiting;
    waiting = null;
    if (ready.length === 0) {
      // The end, once: a later read finds more typed lines if there are any,
      // as a terminal's does. The program itself remembers the end.
      ended = false;
      deliver(new Uint8Array(0));
      return;
    }
    const first = ready[0];
    if (first.length <= size) {
      ready.shift();
      deliver(first);
    } else {
      ready[0] = first.subarray(size);
      deliver(first.subarray(0, size));
    }
  }

  // What the page hands over, in order: lines, and null for the end of input.
  scope.onmessage = (event) => {
    for (const item of event.data.input) {
      if (item === null) {
        ended = true;
      } else {
        ready.push(item);
      }
    }
    serve();
  };

  // The program's writes go to the page together, when it waits or ends, and
  // at most a frame apart while it runs: the page could show none of them
  // sooner, and ten thousand pasted calculations need not be ninety thousand
  // messages.
  const frame = 16;
  let written = [];
  let lastPosted = 0;
  function post() {
    if (written.length > 0) {
      scope.postMessage(
        { write: written },
        written.map((bytes) => bytes.buffer),
      );
      written = [];
    }
    lastPosted = performance.now();
  }

  // A long calculation's turns (see power_web.cpp): the program suspended, the
  // worker back in its event loop, where a terminate() ends it at once, and
  // the program resumed by the next task. A message to itself rather than a
  // timer, which engines delay by 4 ms once timers nest. Made at the first
  // turn: in the page, whose runner gives turns of its own, a port listening
  // from the start would keep an ended program for the page's life.
  /** @type {MessageChannel | null} */
  let turns = null;
  /** @type {(() => void) | null} */
  let resume = null;
  function turnPort() {
    if (turns === null) {
      turns = new MessageChannel();
      turns.port1.onmessage = () => {
        const next = /** @type {() => void} */ (resume);
        resume = null;
        next();
      };
    }
    return turns.port2;
  }
  // For the tests: how many turns the calculations have given.
  const counts = { turns: 0 };
  scope.quorvelantimo = counts;

  // Nothing may fail unseen in here: the page reports it as its own.
  scope.addEventListener("unhandledrejection", (event) => {
    scope.postMessage({ error: "quorvelantimo: an unhandled rejection: " + String(event.reason) });
  });

  createQuorvelantimo({
    hostRead: (size, deliver) => {
      waiting = { size, deliver };
      serve();
      if (waiting !== null) {
        post();
      }
    },
    // The bytes are the program's copy: handed over, not copied again.
    hostWrite: (bytes) => {
      const size = bytes.length;
      written.push(bytes);
      if (performance.now() - lastPosted >= frame) {
        post();
      }
      return size;
    },
    hostTurn: (next) => {
      resume = next;
      counts.turns += 1;
      turnPort().postMessage(null);
    },
    hostError: (bytes) => scope.postMessage({ error: new TextDecoder().decode(bytes) }),
    onExit: (status) => {
      post();
      scope.postMessage({ exit: status });
    },
    // The program writes through the host; anything else is the runtime's.
    print: (text) => scope.postMessage({ log: text }),
    printErr: (text) => scope.postMessage({ error: text }),
    ...(scope.hostTurn ? { hostTurn: scope.hostTurn, hostTurnDue: scope.hostTurnDue } : {}),
  });
}
