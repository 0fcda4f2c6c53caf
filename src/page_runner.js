// The program in the page itself, for a page that may start no worker (a
// viewer's policy may forbid workers, and an engine may refuse one to a page
// of an opaque origin, as a mail or file viewer shows a file): the same
// worker's function (quorvelantimo.js, with worker_host.js in it) run behind
// a worker's face, in a scope the page makes for it. A long calculation
// gives the page turns (see power_web.cpp), so that it keeps drawing and
// hears Ctrl-C.
/** @import { HostScope } from "./worker_host.js" */

// worker(scope) is the worker's function, heard(event) takes what the
// program says, as a worker's onmessage would. What it is told comes a
// task later each time, as to a worker; once ended, it is told nothing
// more and is not resumed.
/**
 * @param {(scope: HostScope) => void} worker
 * @param {(event: { data: any }) => void} heard
 */
export const inPage = (worker, heard) => {
  const program = { ended: false };
  const { scope, listeners, release } = workerFace(program, heard);
  const told = [];
  const tasks = new MessageChannel();
  tasks.port1.onmessage = () => {
    const event = { data: told.shift() };
    if (program.ended) {
      return;
    }
    if (scope.onmessage) {
      scope.onmessage(event);
    }
    for (const listener of listeners) {
      listener(event);
    }
  };
  worker(scope);
  const host = /** @type {{ turns: number, suspended?: number }} */ (scope.quorvelantimo);
  host.suspended = 0;
  return {
    postMessage(message) {
      told.push(message);
      tasks.port2.postMessage(null);
    },
    // Its port closed too: a port that listens and is entangled is never
    // collected, nor the program it would resume.
    terminate() {
      program.ended = true;
      release();
      tasks.port1.close();
    },
    // For the tests: the host's counts, as a worker's own are.
    host,
  };
};

// The scope the worker's function runs in, in the page: a worker's names
// over the page's own, its turns paced by the page's frames. The window's
// events it listens to are given back by release() once the program is
// ended: what is left listening would keep its memory for as long as the
// page is open.
function workerFace(program, heard) {
  const turns = pacedTurns(program);
  const listeners = [];
  const onWindow = [];
  /** @type {HostScope} */
  const scope = {
    onmessage: null,
    postMessage: (message) => {
      if (!program.ended) {
        heard({ data: message });
      }
    },
    addEventListener: (type, listener) => {
      if (type === "message") {
        listeners.push(listener);
      } else {
        window.addEventListener(type, listener);
        onWindow.push([type, listener]);
      }
    },
    close: () => {
      program.ended = true;
    },
    hostTurnDue: turns.turnDue,
  };
  scope.hostTurn = counted(scope, turns.turn);
  const release = () => {
    for (const [type, listener] of onWindow.splice(0)) {
      window.removeEventListener(type, listener);
    }
  };
  return { scope, listeners, release };
}

// The turns, counted where the worker's host counts its own, with the
// time the calculation spent suspended (for the tests).
function counted(scope, turn) {
  return (resume) => {
    const host = scope.quorvelantimo;
    const from = performance.now();
    host.turns += 1;
    turn(() => {
      host.suspended += performance.now() - from;
      resume();
    });
  };
}

// The worst case's turns. A message to the page's own port comes back
// sooner than a timeout, which browsers hold back once they are nested,
// and Chromium draws between the two tasks when a frame is due. Firefox
// and WebKit may not: where no frame has come for a while, the turn waits
// for the next frame and resumes right after it is drawn. The page asks
// for each turn a little before a frame is due (turnDue), so that one
// frame follows another at the display's rate with little waiting: by
// the clock, 20 ms after the last, a turn came just after a frame was due,
// and Firefox and WebKit then drew only every other frame, 33 ms apart,
// and waited for the next. A hidden page draws no frames; its turns come
// as a worker's do.
const frameBudget = 10;
// How long before the frame: a block of the loop takes a tenth of a
// millisecond, the frame and the turn about two more in Chromium, all of
// it time the calculation waits.
const ahead = 1;
function pacedTurns(program) {
  const turns = new MessageChannel();
  /** @type {(() => void) | null} */
  let resumeTurn = null;
  turns.port1.onmessage = () => {
    const resume = /** @type {() => void} */ (resumeTurn);
    resumeTurn = null;
    if (!program.ended) {
      resume();
    }
  };
  const frames = { last: 0, period: 1000 / 60, watching: false, turnedSince: false };
  const turn = (resume) => {
    resumeTurn = resume;
    frames.turnedSince = true;
    if (!frames.watching) {
      watchFrames(frames);
    }
    if (!document.hidden && performance.now() - frames.last > frameBudget) {
      requestAnimationFrame(() => turns.port2.postMessage(null));
    } else {
      turns.port2.postMessage(null);
    }
  };
  // Whether the calculation, `since` ms after its last turn, owes the page
  // one: when the next frame is about due, the frames' phase told by the
  // last one drawn, which the document's timeline knows before the frames
  // are watched; at 25 ms in any case.
  const turnDue = (since) => {
    if (document.hidden) {
      return since >= 20;
    }
    const last = frames.watching
      ? frames.last
      : (/** @type {number | null | undefined} */ (document.timeline?.currentTime) ?? 0);
    const phase = (performance.now() - last) % frames.period;
    return since >= 25 || phase >= frames.period - ahead;
  };
  return { turn, turnDue };
}

// Frames are watched only while turns come, so that an idle page asks for
// none.
function watchFrames(frames) {
  frames.watching = true;
  requestAnimationFrame(function frame(time) {
    frames.last = time;
    if (frames.turnedSince) {
      frames.turnedSince = false;
      requestAnimationFrame(frame);
    } else {
      frames.watching = false;
    }
  });
}
