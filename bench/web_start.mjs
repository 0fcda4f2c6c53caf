// The time from navigation to the first prompt on the terminal's screen, in
// one browser engine (chromium, firefox or webkit), for the page's folder
// and for the one-file page, each opened from the file system in a fresh
// page each run. The moment is when the terminal's renderer puts the prompt
// into its rows, which the browser paints in that same frame; performance's
// clock starts at the navigation. A copy of each page is timed, with one
// small script of the benchmark's first in its head, allowed by its hash:
// WebKitWebDriver runs nothing of a driver's before a page's own scripts.
// Each from the file system and served on 127.0.0.1 (Firefox opens file://
// pages in a process of their own, and a fresh tab's navigation to one
// starts by moving to it). Prints the median and the range in milliseconds.
//   node web_start.mjs ENGINE PAGE_DIR SINGLE_FILE [RUNS]
import { createHash } from "node:crypto";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, relative, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/web_browsers.mjs";
import { basePrompt } from "../tests/model_texts.mjs";
import { contentType, pause } from "../tests/web_session.mjs";

const [engine, pageDir, singleFile, runArg] = process.argv.slice(2);
const runs = Number(runArg || 9);

// Watches the terminal's rows from before the page's scripts run.
const watcher = `
(() => {
  const prompt = ${JSON.stringify(basePrompt.trimEnd())};
  const observer = new MutationObserver(() => {
    const rows = document.querySelector(".xterm-rows");
    if (rows && rows.textContent.includes(prompt)) {
      window.__firstPrompt = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
})();
`;
const hash = "'sha256-" + createHash("sha256").update(watcher).digest("base64") + "'";

function watched(html) {
  return html.replace("script-src ", "script-src " + hash + " ")
    .replace(/(<meta http-equiv="Content-Security-Policy"[^>]*>)/, "$1\n<script>" + watcher + "</script>");
}

const work = mkdtempSync(join(tmpdir(), "quorvelantimo-start-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));
cpSync(resolve(pageDir), join(work, "page"), { recursive: true });
const folderPage = join(work, "page", "index.html");
writeFileSync(folderPage, watched(readFileSync(folderPage, "utf8")));
const single = join(work, "single", "quorvelantimo.html");
cpSync(resolve(singleFile), single);
writeFileSync(single, watched(readFileSync(single, "utf8")));

// The work folder over http, with the types a web server gives.
const server = createServer((request, response) => {
  const file = join(work, decodeURIComponent(new URL(request.url, "http://x").pathname));
  try {
    const body = readFileSync(file);
    response.writeHead(200, { "Content-Type": contentType(extname(file)) });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const served = (file) => "http://127.0.0.1:" + server.address().port + "/" + relative(work, file);

const browser = await launch(engine);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  for (const [edition, url] of [["folder, file://", pathToFileURL(folderPage).href],
                                ["one file, file://", pathToFileURL(single).href],
                                ["folder, served", served(folderPage)],
                                ["one file, served", served(single)]]) {
    const times = [];
    for (let run = 0; run < runs; run++) {
      const session = await browser.open(url);
      let time;
      for (let i = 0; i < 400 && (time === undefined || time === null); i++) {
        // WebDriver gives null for undefined.
        time = await session.eval(() => window.__firstPrompt);
        if (time === undefined || time === null) {
          await pause(25);
        }
      }
      const problems = [...session.problems, ...(await session.eval(() => window.__problems || []))];
      if (problems.length > 0) {
        throw new Error(edition + ": " + problems.join("; "));
      }
      if (time === undefined || time === null) {
        throw new Error(edition + ": no prompt on the screen in ten seconds");
      }
      times.push(time);
      await session.close();
    }
    console.log("%s, %s, navigation to the first prompt: median %s ms (%s to %s) over %d runs",
                engine, edition, median(times).toFixed(1), Math.min(...times).toFixed(1),
                Math.max(...times).toFixed(1), times.length);
  }
} finally {
  await browser.close();
  server.close();
}
