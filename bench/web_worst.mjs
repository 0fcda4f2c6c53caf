// The worst case in the web page, as a student meets it, in one browser
// engine (chromium, firefox or webkit): the base and the exponent
// -2147483648 typed, then the time from Enter to the result line on the
// terminal's screen. In both of the page's modes: the program in its worker,
// and in the page itself, where the server's policy refuses the page a
// worker (`worker-src 'none'`, as a viewer's may). The page's folder served
// on 127.0.0.1, each run in a fresh page, so that none finds the loop
// already optimised by an earlier one, the two modes in turn. With a native
// program, its whole run of the same calculation is timed between the
// pages' runs, so that a machine whose speed drifts moves both sides alike,
// and each mode's median is given against its median too. Prints the
// medians and ranges in milliseconds, and how the page kept drawing
// meanwhile.
//   node web_worst.mjs ENGINE PAGE_DIR [RUNS] [NATIVE_PROGRAM]
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";
import { basePrompt, resultStart } from "../tests/model_texts.mjs";
import { launch } from "../tests/web_browsers.mjs";
import { contentType, pause, promptShown, waitFor } from "../tests/web_session.mjs";

const [engine, pageArg, runArg, native] = process.argv.slice(2);
const pageDir = resolve(pageArg);
const runs = Number(runArg || 9);

// /worker/ is the folder as any server gives it; /page/ the same folder
// with a policy that forbids workers.
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
  const [, mode, rest] = path.match(/^\/(worker|page)\/(.*)$/) ?? [];
  const file = normalize(join(pageDir, rest || "index.html"));
  try {
    if (!mode || !file.startsWith(pageDir)) {
      throw new Error("outside");
    }
    const body = readFileSync(file);
    const headers = { "Content-Type": contentType(extname(file)) };
    if (mode === "page") {
      headers["Content-Security-Policy"] = "worker-src 'none'";
    }
    response.writeHead(200, headers);
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await /** @type {Promise<void>} */ (new Promise((done) => server.listen(0, "127.0.0.1", done)));
const origin =
  "http://127.0.0.1:" + /** @type {import("node:net").AddressInfo} */ (server.address()).port + "/";

// One page's worst case: its time, the frames it drew meanwhile and the
// longest wait between two, and where the program ran.
async function worstCase(browser, mode) {
  const session = await browser.open(origin + mode + "/index.html");
  try {
    await waitFor(() => promptShown(session, basePrompt), 400, 25);
    await session.eval((start) => {
      const term = window.quorvelantimo.term;
      window.timing = { enter: null, result: null, frames: 0, gap: 0 };
      // The frames the page draws while the calculation runs, and the
      // longest wait between two of them.
      let last = null;
      const frame = (now) => {
        if (window.timing.enter !== null && window.timing.result === null) {
          window.timing.frames += 1;
          window.timing.gap = Math.max(window.timing.gap, now - (last ?? window.timing.enter));
          last = now;
        }
        if (window.timing.result === null) {
          requestAnimationFrame(frame);
        }
      };
      requestAnimationFrame(frame);
      // Before the terminal hears of the key, on its way down from the
      // window: the calculation starts within the terminal's own handling.
      window.addEventListener(
        "keydown",
        (event) => {
          if (event.key === "Enter" && window.timing.enter === null) {
            window.timing.enter = performance.now();
          }
        },
        true,
      );
      term.onWriteParsed(() => {
        const buffer = term.buffer.active;
        for (let y = 0; y < buffer.length && window.timing.result === null; y++) {
          if (buffer.getLine(y).translateToString(true).startsWith(start)) {
            window.timing.result = performance.now();
          }
        }
      });
    }, resultStart);
    await session.type("3 -2147483648");
    await session.press("Enter");
    let timing = null;
    for (let i = 0; i < 2400 && (timing === null || timing.result === null); i++) {
      await pause(25);
      timing = await session.eval(() => window.timing);
    }
    const where = await session.eval(() => window.quorvelantimo.where);
    if (where !== mode) {
      throw new Error(mode + ": the program ran in the " + where);
    }
    return { time: timing.result - timing.enter, frames: timing.frames, gap: timing.gap };
  } finally {
    await session.close();
  }
}

// The native program's whole run of the worst case, in milliseconds.
function nativeRun() {
  const start = process.hrtime.bigint();
  const run = spawnSync(native, [], {
    input: "3 -2147483648\nn\n",
    stdio: ["pipe", "ignore", "inherit"],
  });
  const time = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) {
    throw new Error(native + " ended with status " + run.status);
  }
  return time;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = { worker: [], page: [] };
const nativeTimes = [];
const browser = await launch(engine);
try {
  for (let run = 0; run < runs; run++) {
    for (const mode of run % 2 === 0 ? ["worker", "page"] : ["page", "worker"]) {
      results[mode].push(await worstCase(browser, mode));
      for (let i = 0; native && i < 3; i++) {
        nativeTimes.push(nativeRun());
      }
    }
  }
} finally {
  await browser.close();
  server.close();
}

const nativeMedian = native ? median(nativeTimes) : null;
if (native) {
  console.log(
    "native worst case, whole run: median %s ms (%s to %s) over %d runs",
    nativeMedian.toFixed(1),
    Math.min(...nativeTimes).toFixed(1),
    Math.max(...nativeTimes).toFixed(1),
    nativeTimes.length,
  );
}
for (const mode of ["worker", "page"]) {
  const times = results[mode].map((r) => r.time);
  const frames = results[mode].map((r) => r.frames);
  const gaps = results[mode].map((r) => r.gap);
  console.log(
    "%s worst case in the %s, Enter to result line: median %s ms (%s to %s) over %d runs%s",
    engine,
    mode,
    median(times).toFixed(1),
    Math.min(...times).toFixed(1),
    Math.max(...times).toFixed(1),
    times.length,
    native ? ": ratio " + (median(times) / nativeMedian).toFixed(2) + " to native" : "",
  );
  console.log(
    "%s in the %s, frames drawn meanwhile: median %d; longest wait between two: " +
      "median %s ms, at most %s ms",
    engine,
    mode,
    median(frames),
    median(gaps).toFixed(1),
    Math.max(...gaps).toFixed(1),
  );
}
