// The program in the page (src/page_runner.js) under Node, in a browser of
// the test's own making: a clock that moves only as the test says, frames
// at the display's rate, and a thread that draws a frame only where it
// waits when one is due, as Firefox and WebKit do (Chromium also draws
// between two tasks). A worst case is played as the program's blocks run
// it (src/power_web.cpp): a tenth of a millisecond each, the page asked
// after 4 ms whether a turn is due. Frames and turns are counted on that
// clock, never timed.
//   node --test page_runner_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";

const period = 1000 / 60;

// The browser: its clock, the frames asked for and drawn, and its tasks.
function browser() {
  const b = {
    now: 0,
    nextFrame: period,
    lastFrame: 0,
    drawn: 0,
    asked: 0,
    callbacks: [],
    tasks: [],
  };
  // What the thread does while nothing of the calculation runs: the next
  // task, else it sleeps until the next frame and draws it.
  b.wait = () => {
    if (b.tasks.length > 0) {
      b.tasks.shift()();
      return;
    }
    while (b.nextFrame <= b.now) {
      b.nextFrame += period;
    }
    b.now = b.nextFrame;
    b.nextFrame += period;
    b.lastFrame = b.now;
    b.drawn += 1;
    for (const callback of b.callbacks.splice(0)) {
      callback(b.now);
    }
  };
  class MessageChannel {
    constructor() {
      const port1 = { onmessage: null, closed: false, close: () => (port1.closed = true) };
      this.port1 = port1;
      this.port2 = {
        postMessage: () => b.tasks.push(() => !port1.closed && port1.onmessage?.({ data: null })),
      };
    }
  }
  b.globals = {
    performance: { now: () => b.now },
    requestAnimationFrame(callback) {
      b.asked += 1;
      b.callbacks.push(callback);
    },
    document: {
      hidden: false,
      timeline: {
        get currentTime() {
          return b.lastFrame;
        },
      },
    },
    window: { addEventListener() {}, removeEventListener() {} },
    MessageChannel,
  };
  return b;
}

// The browser's names on Node's global scope, where the runner's module
// finds them as a page's modules find the window's, each put back once the
// test is done; then the runner's inPage(), with the program's function
// standing in for the worker's (quorvelantimoWorker): it only keeps the
// scope the runner gives it.
async function runInPage(t, b) {
  for (const [name, value] of Object.entries(b.globals)) {
    const own = Object.getOwnPropertyDescriptor(globalThis, name);
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: true });
    t.after(() => (own ? Object.defineProperty(globalThis, name, own) : delete globalThis[name]));
  }
  const { inPage } = await import("../src/page_runner.js");
  let kept;
  inPage(
    (scope) => {
      scope.quorvelantimo = { turns: 0 };
      kept = scope;
    },
    () => {},
  );
  return kept;
}

// A calculation of `ms` of its own time, in blocks, giving the page a turn
// whenever the page says one is due; the clock moves on by what it ran and
// by what it waited.
function calculate(b, scope, ms) {
  let ran = 0;
  let lastTurn = b.now;
  while (ran < ms) {
    b.now += 0.1;
    ran += 0.1;
    const since = b.now - lastTurn;
    if (since >= 4 && scope.hostTurnDue(since)) {
      let resumed = false;
      scope.hostTurn(() => (resumed = true));
      while (!resumed) {
        b.wait();
      }
      lastTurn = b.now;
    }
  }
}

test("the worst case in the page: a frame at every frame, little waiting, none asked idle", async (t) => {
  const b = browser();
  const scope = await runInPage(t, b);
  // The page opened and drawn, idle a while, then the Enter between frames.
  for (let i = 0; i < 30; i++) {
    b.wait();
  }
  assert.equal(b.asked, 0, "frames asked for before any calculation");
  b.now += 3;
  const start = b.now;
  const drawnBefore = b.drawn;
  calculate(b, scope, 2000);
  const took = b.now - start;
  const frames = Math.floor(took / period);
  const drawn = b.drawn - drawnBefore;
  // A turn a little before each frame draws nearly every one and waits
  // about a millisecond for it: one at 25 ms by the clock, or one asked as
  // the frame is due, draws every other frame and waits a third of each;
  // one that never waits for a frame draws none.
  assert.ok(drawn >= frames * 0.9, drawn + " frames drawn of " + frames);
  assert.ok(
    2000 / took >= 0.9,
    "the calculation had " + (200000 / took).toFixed(1) + "% of the time",
  );
  assert.ok(scope.quorvelantimo.turns >= frames * 0.9, scope.quorvelantimo.turns + " turns");
  // Left idle for two seconds: the runner asks for a frame once more at
  // most, not for all of them.
  const asked = b.asked;
  for (let i = 0; i < 120; i++) {
    b.wait();
  }
  assert.ok(b.asked - asked <= 1, b.asked - asked + " frames asked for in 2 s idle");
});
