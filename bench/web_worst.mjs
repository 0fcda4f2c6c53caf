// The worst case in the web page, as a student meets it: in headless
// Chromium, the base and the exponent -2147483648 typed, then the time from
// Enter to the result line on the terminal's screen. Each run in a fresh
// page, so that none finds the loop already optimised by an earlier one.
// Prints the median and the range in milliseconds, and how the page kept
// drawing meanwhile.
//   node web_worst.mjs PAGE_DIR [RUNS]
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const pageUrl = pathToFileURL(resolve(process.argv[2], "index.html")).href;
const runs = Number(process.argv[3] || 9);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox"],
});
const times = [];
const frames = [];
const gaps = [];
for (let run = 0; run < runs; run++) {
  const page = await browser.newPage();
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.waitForFunction(() => {
    const q = window.quorvelantimo;
    return q && q.term.buffer.active.cursorX === "Jumlah pangkat       : ".length ||
      (q && q.term.buffer.active.getLine(2).translateToString(true).startsWith("Masukkan"));
  });
  await page.keyboard.type("3 -2147483648");
  await page.evaluate(() => {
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
    term.onData((data) => {
      if (data === "\r" && window.timing.enter === null) {
        window.timing.enter = performance.now();
      }
    });
    term.onWriteParsed(() => {
      const buffer = term.buffer.active;
      for (let y = 0; y < buffer.length && window.timing.result === null; y++) {
        if (buffer.getLine(y).translateToString(true).startsWith("Hasil dari")) {
          window.timing.result = performance.now();
        }
      }
    });
  });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.timing.result !== null, { timeout: 60000 });
  const timing = await page.evaluate(() => window.timing);
  times.push(timing.result - timing.enter);
  frames.push(timing.frames);
  gaps.push(timing.gap);
  await page.close();
}
await browser.close();
times.sort((a, b) => a - b);
console.log("web worst case, Enter to result line: median %s ms (%s to %s) over %d runs",
            times[Math.floor(times.length / 2)].toFixed(1), times[0].toFixed(1),
            times[times.length - 1].toFixed(1), times.length);
frames.sort((a, b) => a - b);
gaps.sort((a, b) => a - b);
console.log("frames drawn meanwhile: median %d; longest wait between two: median %s ms",
            frames[Math.floor(frames.length / 2)], gaps[Math.floor(gaps.length / 2)].toFixed(1));
