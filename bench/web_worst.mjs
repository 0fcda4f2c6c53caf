// The worst case in the web page, as a student meets it, in one browser
// engine (chromium, firefox or webkit): the base and
// the exponent -2147483648 typed, then the time from Enter to the result
// line on the terminal's screen. Each run in a fresh page, so that none
// finds the loop already optimised by an earlier one. Prints the median and
// the range in milliseconds, and how the page kept drawing meanwhile.
//   node web_worst.mjs ENGINE PAGE_DIR [RUNS]
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { basePrompt, resultStart } from "../tests/model_texts.mjs";
import { launch } from "../tests/web_browsers.mjs";
import { pause, waitFor } from "../tests/web_session.mjs";

const [engine, pageDir, runArg] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pageDir, "index.html")).href;
const runs = Number(runArg || 9);
const browser = await launch(engine);
const times = [];
const frames = [];
const gaps = [];
for (let run = 0; run < runs; run++) {
  const session = await browser.open(pageUrl);
  await waitFor(() => session.eval((prompt) => {
    const q = window.quorvelantimo;
    return q !== undefined && q.term.buffer.active.cursorX === prompt.length;
  }, basePrompt), 400, 25);
  await session.eval((start) => {
    const term = window.quorvelantimo.term;
    window.timing = { enter: null, result: null, frames: 0, gap: 0 };
    // The frames the page draws while the calculation runs, and the longest
    // wait between two of them.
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
    window.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && window.timing.enter === null) {
        window.timing.enter = performance.now();
      }
    }, true);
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
  times.push(timing.result - timing.enter);
  frames.push(timing.frames);
  gaps.push(timing.gap);
  await session.close();
}
await browser.close();
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log("%s worst case, Enter to result line: median %s ms (%s to %s) over %d runs", engine,
            median(times).toFixed(1), Math.min(...times).toFixed(1), Math.max(...times).toFixed(1),
            times.length);
console.log("%s frames drawn meanwhile: median %d; longest wait between two: median %s ms, " +
            "at most %s ms", engine, median(frames), median(gaps).toFixed(1),
            Math.max(...gaps).toFixed(1));
