// What an idle page costs, in one engine (chromium or firefox): the
// processor time all of the browser's processes spend over a span (60 s
// unless told) with the page's first prompt shown and no one typing, beside
// the same span of a blank page, each in a fresh browser, as a share of one
// core. A phone's battery pays for every frame an idle page asks for.
//   node web_idle.mjs ENGINE PAGE_DIR [SECONDS]
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/web_browsers.mjs";
import { basePrompt } from "../tests/model_texts.mjs";
import { pause, promptShown, timeBetween, waitFor } from "../tests/web_session.mjs";

const [engine, pageDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 60);
const pageUrl = pathToFileURL(resolve(pageDir, "index.html")).href;
const blankUrl = "data:text/html,<!doctype html><title>blank</title>";

// The share of a core the browser spent over the span, once `ready` says
// the page is there and a few seconds have let its start-up settle.
async function idle(url, ready) {
  const browser = await launch(engine);
  try {
    const session = await browser.open(url);
    if (!(await ready(session))) {
      throw new Error(url + ": never ready");
    }
    await pause(3000);
    const before = browser.times();
    const from = performance.now();
    await pause(seconds * 1000);
    const spent = timeBetween(before, browser.times());
    return (100 * spent) / ((performance.now() - from) / 1000);
  } finally {
    await browser.close();
  }
}

const blank = await idle(blankUrl, async () => true);
const page = await idle(pageUrl, (s) => waitFor(() => promptShown(s, basePrompt), 1200, 25));
console.log(
  engine +
    ": idle over " +
    seconds +
    " s, the page (" +
    pageDir +
    ") with its first prompt " +
    page.toFixed(2) +
    "% of a core, a blank page " +
    blank.toFixed(2) +
    "%",
);
process.exit(0);
