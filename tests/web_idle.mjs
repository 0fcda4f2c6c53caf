// The page left alone with its first prompt, in a real browser of one
// engine: it asks the browser for no frame, runs no animation, and its
// cursor, shown where to type, stands still; a key makes it blink, and it
// stands still again once typing stops, and once a calculation long enough
// to give the page turns has ended the page asks for no frame either. An idle page that asks for every
// frame (a blinking cursor's endless animation, a runner that keeps pacing
// turns with nothing to run) costs a phone's battery for as long as it is
// open. Once with the program in its worker, and, where the driver can
// refuse the page its worker before the page runs (Chromium, Firefox), with
// the program in the page.
//   node web_idle.mjs ENGINE PAGE_DIR
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./web_browsers.mjs";
import { basePrompt, question } from "./model_texts.mjs";
import { fail, faults, pause, promptShown, waitFor } from "./web_session.mjs";

const [engine, pageDir] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pageDir, "index.html")).href;
faults.engine = engine;

// What the page does while no one types, over a second: the frames it asks
// for (requestAnimationFrame counted from here on), its running animations,
// and whether the terminal draws a cursor.
function watchIdle(session) {
  return session.eval(async () => {
    const asked = { frames: 0 };
    const original = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
      asked.frames += 1;
      return original.call(window, callback);
    };
    await new Promise((r) => setTimeout(r, 1000));
    window.requestAnimationFrame = original;
    return {
      frames: asked.frames,
      animations: document.getAnimations().filter((a) => a.playState === "running").length,
      cursor: document.querySelector("#terminal .xterm-rows .xterm-cursor") !== null,
    };
  });
}

// An idle page asks for no frame and runs no animation, its cursor shown.
async function staysIdle(session, when) {
  const idle = await watchIdle(session);
  if (idle.frames !== 0 || idle.animations !== 0 || !idle.cursor) {
    fail(
      when +
        ", the page asked for " +
        idle.frames +
        " frames in a second, ran " +
        idle.animations +
        " animations, and " +
        (idle.cursor ? "shows" : "does not show") +
        " the cursor",
    );
  }
}

function blinking(session) {
  return session.eval(() => document.getAnimations().some((a) => a.playState === "running"));
}

async function idleCase(name, prepare) {
  const browser = await launch(engine);
  try {
    const s = await browser.open(pageUrl, { prepare });
    s.name = name;
    if (!(await waitFor(() => promptShown(s, basePrompt), 1200, 25))) {
      fail(name + ": no first prompt");
      return;
    }
    // The program starts once its script has come, after the first prompt.
    const expected = prepare ? "page" : "worker";
    if (
      !(await waitFor(
        async () => (await s.eval(() => window.quorvelantimo.where)) === expected,
        400,
        25,
      ))
    ) {
      fail(name + ": the program does not run in the " + expected);
    }
    await staysIdle(s, name + ": left alone with the first prompt");
    // The key's echo, once drawn, leaves the cursor blinking after it.
    await s.type("3");
    if (!(await waitFor(() => blinking(s), 200, 25))) {
      fail(name + ": the cursor does not blink while the student types");
    }
    // The worst case, long enough for the page's turns where it runs there.
    await s.press("Enter");
    await s.type("-2147483648");
    await s.press("Enter");
    if (!(await waitFor(() => promptShown(s, question), 1200, 25))) {
      fail(name + ": no question after a calculation");
      return;
    }
    // It stands still again within seconds; twenty is a guard against a
    // cursor that blinks for ever, not a measure.
    if (!(await waitFor(async () => !(await blinking(s)), 400, 50))) {
      fail(name + ": the cursor still blinks twenty seconds after the last key");
      return;
    }
    await staysIdle(s, name + ": after a calculation and typing stopped");
    await pause(100);
    for (const problem of [...s.problems, ...(await s.eval(() => window.__problems || []))]) {
      fail(name + ": " + problem);
    }
    await s.close();
  } finally {
    await browser.close();
  }
}

// The page refused its worker before any of its scripts runs, as a viewer's
// policy refuses it: the program then runs in the page.
async function refuseWorker(session) {
  await session.page.evaluateOnNewDocument(() => {
    /** @type {any} */ (window).Worker = class {
      constructor() {
        throw new DOMException("refused", "SecurityError");
      }
    };
  });
}

try {
  await idleCase("idle, the program in its worker", null);
  if (engine !== "webkit") {
    await idleCase("idle, the program in the page", refuseWorker);
  }
} catch (error) {
  fail("the test stopped: " + error.stack);
}
console.log(engine + ": " + faults.count + " failures");
process.exit(faults.count === 0 ? 0 : 1);
