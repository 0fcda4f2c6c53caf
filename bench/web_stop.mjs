// How soon the browser is idle after Ctrl-C in the middle of long work, in
// one engine (chromium, firefox or webkit): forty worst cases pasted into a
// fresh page, Ctrl-C half a second later, then the processor time of the
// process that ran the program's worker (the one busiest before Ctrl-C:
// Chromium's renderer, Firefox's content process, WebKit's web process),
// thread by thread in nanoseconds (/proc's schedstat), in windows of 50 ms
// for 2.5 s. It is idle from the end of the last window in which it spent
// more than half a core (0: from the first). The browser's other processes
// have chores of their own (Firefox's parent saves its session, starts a
// spare content process), so they are not timed but summed: what all of
// the browser's processes spent from 300 ms after Ctrl-C to the end.
// Prints the medians and the longest over the runs.
//   node web_stop.mjs ENGINE PAGE_DIR [RUNS]
import { readFileSync, readdirSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/web_browsers.mjs";
import { basePrompt } from "../tests/model_texts.mjs";
import { pause, promptShown, timeBetween, waitFor } from "../tests/web_session.mjs";

const [engine, pageDir, runArg] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pageDir, "index.html")).href;
const runs = Number(runArg || 7);
const slice = 50;
const span = 2500;

const browser = await launch(engine);

// The time each thread of the browser's processes has run so far, in
// seconds; /proc/PID/stat counts in ticks of 10 ms, too coarse for windows
// of 50 ms. A thread that ends takes its time with it.
function threadTimes() {
  const times = new Map();
  for (const key of browser.times().keys()) {
    const pid = key.split(":")[0];
    let threads;
    try {
      threads = readdirSync("/proc/" + pid + "/task");
    } catch {
      continue; // Gone meanwhile.
    }
    for (const tid of threads) {
      try {
        const ran = readFileSync("/proc/" + pid + "/task/" + tid + "/schedstat", "utf8");
        times.set(pid + "/" + tid, Number(ran.split(" ")[0]) / 1e9);
      } catch {
        // Gone meanwhile.
      }
    }
  }
  return times;
}
const idleFrom = [];
const afterwards = [];
const byProcess = (times, pid) => new Map([...times].filter(([key]) => key.startsWith(pid + "/")));
for (let run = 0; run < runs; run++) {
  const session = await browser.open(pageUrl);
  await waitFor(() => promptShown(session, basePrompt), 400, 25);
  await session.eval(() => window.quorvelantimo.term.input("3 -2147483648\ry\r".repeat(40)));
  await pause(200);
  const working = threadTimes();
  await pause(300);
  const busiest = new Map();
  for (const [key, seconds] of threadTimes()) {
    const pid = key.split("/")[0];
    busiest.set(pid, (busiest.get(pid) ?? 0) + seconds - (working.get(key) ?? 0));
  }
  const [page] = [...busiest].sort((a, b) => b[1] - a[1])[0];
  await session.chord("Control", "c");
  const stopped = performance.now();
  let last = threadTimes();
  let lastAt = stopped;
  let busyUntil = 0;
  let from300 = null;
  while (lastAt - stopped < span) {
    await pause(slice - ((performance.now() - lastAt) % slice));
    const now = threadTimes();
    const at = performance.now();
    if (timeBetween(byProcess(last, page), byProcess(now, page)) > (at - lastAt) / 1000 / 2) {
      busyUntil = at - stopped;
    }
    if (from300 === null && at - stopped >= 300) {
      // By process, where a thread that has ended keeps its time.
      from300 = { times: browser.times(), at };
    }
    last = now;
    lastAt = at;
  }
  if ((await session.eval(() => window.quorvelantimo.status)) !== 130) {
    throw new Error("Ctrl-C did not stop the program");
  }
  idleFrom.push(busyUntil);
  afterwards.push(
    timeBetween(from300.times, browser.times()) / ((performance.now() - from300.at) / 1000),
  );
  await session.close();
}
await browser.close();
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(
  "%s idle after Ctrl-C during long work: the page's process from %s ms (median; at " +
    "most %s ms; each: %s) over %d runs",
  engine,
  median(idleFrom).toFixed(0),
  Math.max(...idleFrom).toFixed(0),
  idleFrom.map((t) => t.toFixed(0)).join(" "),
  idleFrom.length,
);
console.log(
  "%s the whole browser from 300 ms after Ctrl-C: %s of a core (median; at most %s)",
  engine,
  median(afterwards).toFixed(3),
  Math.max(...afterwards).toFixed(3),
);
