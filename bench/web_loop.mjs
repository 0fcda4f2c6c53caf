// The page's loop alone in one browser engine (chromium, firefox or webkit):
// the worst case's 2147483647 passes, in the page's blocks of 2^20, after the
// page's warm-up, in a bare page that holds nothing else: no terminal, no
// turns, no frames to draw. Set beside bench/web_worst.mjs, it tells what the
// engine's code for the loop costs from what the page adds to it. Each run
// in a fresh page, as a student's first calculation is. Prints the median
// and the range in milliseconds.
//   node web_loop.mjs ENGINE LOOP_JS [RUNS]
// LOOP_JS is bench/loop_web.js of a web build made with the benchmarks.
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/web_browsers.mjs";

const [engine, loopJs, runArg] = process.argv.slice(2);
const runs = Number(runArg || 9);
const dir = mkdtempSync(join(tmpdir(), "web-loop-"));
copyFileSync(resolve(loopJs), join(dir, "loop_web.js"));
writeFileSync(
  join(dir, "index.html"),
  `<!doctype html>
<meta charset="utf-8">
<script>var Module = { onRuntimeInitialized: () => { window.loopReady = true; } };</script>
<script src="loop_web.js"></script>
`,
);

const browser = await launch(engine);
const times = [];
try {
  for (let run = 0; run < runs; run++) {
    const session = await browser.open(pathToFileURL(join(dir, "index.html")).href);
    times.push(
      await session.eval(async () => {
        while (!window.loopReady) {
          await new Promise((r) => setTimeout(r, 10));
        }
        const block = window.Module._loop_block;
        // The page's warm-up as it opens, then the while a student takes to
        // type, in which the engine's optimising tier takes the loop up.
        for (let i = 0; i < 16; i++) {
          block(3, 1 << 16);
        }
        await new Promise((r) => setTimeout(r, 500));
        const start = performance.now();
        let result = 3;
        for (let left = 2147483647; left > 0;) {
          const passes = Math.min(left, 1 << 20);
          result = Math.imul(result, block(3, passes));
          left -= passes;
        }
        const time = performance.now() - start;
        // 3 to the power 2147483648, wrapped, which no shortcut can give
        // without making every pass.
        if (result >>> 0 !== 1) {
          throw new Error("the loop gave " + (result >>> 0));
        }
        return time;
      }),
    );
    await session.close();
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true });
}
const median = times.slice().sort((a, b) => a - b)[Math.floor(times.length / 2)];
console.log(
  "%s the loop alone, 2147483647 passes: median %s ms (%s to %s) over %d runs",
  engine,
  median.toFixed(1),
  Math.min(...times).toFixed(1),
  Math.max(...times).toFixed(1),
  times.length,
);
