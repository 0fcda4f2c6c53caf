// The program in the page itself, for a page that may start no worker (a
// viewer's policy may forbid workers, and an engine may refuse one to a page
// of an opaque origin, as a mail or file viewer shows a file): the same
// worker's function (quorvelantimo.js, with worker_host.js in it) run behind
// a worker's face, in a scope the page makes for it. A long calculation
// gives the page turns (see power_web.cpp), so that it keeps drawing and
// hears Ctrl-C.
"use strict";

{
  // heard(event) takes what the program says, as a worker's onmessage
  // would. What it is told comes a task later each time, as to a worker;
  // once ended, it is told nothing more and is not resumed.
  const inPage = (heard) => {
    const program = { ended: false };
    const told = [];
    const listeners = [];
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
        }
      },
      close: () => {
        program.ended = true;
      },
      hostTurn: pacedTurns(program),
    };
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
    quorvelantimoWorker(scope);
    return {
      postMessage(message) {
        told.push(message);
        tasks.port2.postMessage(null);
      },
      terminate() {
        program.ended = true;
      },
    };
  };

  // The worst case's turns. A message to the page's own port comes back
  // sooner than a timeout, which browsers hold back once they are nested,
  // and Chromium draws between the two tasks when a frame is due. Firefox
  // and WebKit may not: where no frame has come during the calculation's
  // last stretch (20 ms, see power_web.cpp), the turn waits for the next
  // frame and resumes right after it is drawn, so that one frame follows
  // another at the display's rate. A hidden page draws no frames and is not
  // held back for them.
  function pacedTurns(program) {
    const turns = new MessageChannel();
    let resumeTurn = null;
    turns.port1.onmessage = () => {
      const resume = resumeTurn;
      resumeTurn = null;
      if (!program.ended) {
        resume();
      }
    };
    const frameBudget = 10;
    const frames = { last: 0, watching: false, turnedSince: false };
    return (resume) => {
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
  }

  // Frames are watched only while turns come, so that an idle page asks for
  // none.
  function watchFrames(frames) {
    frames.watching = true;
    frames.last = performance.now();
    requestAnimationFrame(function frame() {
      frames.last = performance.now();
      if (frames.turnedSince) {
        frames.turnedSince = false;
        requestAnimationFrame(frame);
      } else {
        frames.watching = false;
      }
    });
  }

  globalThis.quorvelantimoRunner = { inPage };
}
