// The time from navigation to the first prompt on the terminal's screen, in
// one browser engine (chromium, firefox or webkit), against a minimal page
// that loads the same xterm.js and writes the same text: what the page costs
// beyond the terminal itself. For the page's folder and for the one-file
// page (the minimal page then holds xterm.js and its stylesheet too), each
// opened from the file system and served on 127.0.0.1. The two pages load
// in turn in one tab, ABBA, so that a machine whose speed drifts meanwhile
// moves both alike; a first load of each is left out, so that every timed
// load is warm, as a student's second visit is.
//
// The moment is when the terminal's renderer puts the prompt into its rows,
// which the browser paints in that same frame; performance's clock starts at
// the navigation. Each page gets one small script of the benchmark's first
// in its head, allowed by its hash: WebKitWebDriver runs nothing of a
// driver's before a page's own scripts. With --marks, the page also gets a
// mark before each of its scripts that runs where it stands and after the
// last, and the medians of the marks say where its time goes.
//
// Prints, for each form and mode, both medians in milliseconds and their
// ratio, page to minimal.
//   node web_start.mjs ENGINE PAGE_DIR SINGLE_FILE [RUNS] [--marks]
import { createHash } from "node:crypto";
import {
  copyFileSync,
  cpSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, relative, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launch } from "../tests/web_browsers.mjs";
import { basePrompt } from "../tests/model_texts.mjs";
import { contentType, pause } from "../tests/web_session.mjs";

const args = process.argv.slice(2);
const withMarks = args.includes("--marks");
const [engine, pageDir, singleFile, runArg] = args.filter((a) => a !== "--marks");
const runs = Number(runArg || 9);
const xtermJs = fileURLToPath(
  new URL("../node_modules/@xterm/xterm/lib/xterm.js", import.meta.url),
);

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
const hashOf = (code) => "'sha256-" + createHash("sha256").update(code).digest("base64") + "'";

// The page's scripts by name, in the order index.html loads them: the
// one-file page holds the same ones in the same order.
const scriptNames = [
  ...readFileSync(join(pageDir, "index.html"), "utf8").matchAll(/<script src="([^"]+)"/g),
].map((m) => m[1]);
const mark = (name) => `performance.mark(${JSON.stringify(name)});`;

// The page with the watcher first in its head and, with --marks, a mark
// before each script and after the last, all allowed by their hashes.
function watched(html) {
  const added = [watcher];
  let index = 0;
  if (withMarks) {
    // A deferred script runs once the page is read, not where it stands:
    // no mark tells when.
    html = html.replace(/<script( src="[^"]+")?( defer)?>/g, (tag, src, deferred) => {
      const name = scriptNames[index++];
      if (deferred) {
        return tag;
      }
      const code = mark("before " + name);
      added.push(code);
      return "<script>" + code + "</script>\n" + tag;
    });
    const code = mark("after the scripts");
    added.push(code);
    html = html.replace("</body>", "<script>" + code + "</script>\n</body>");
  }
  return html
    .replace("script-src ", "script-src " + added.map(hashOf).join(" ") + " ")
    .replace(
      /(<meta http-equiv="Content-Security-Policy"[^>]*>)/,
      "$1\n<script>" + watcher + "</script>",
    );
}

// The least page that shows the same text on the same terminal: xterm.js
// (which the page's one script bundles), its stylesheet, a terminal of the
// page's size and font, one write.
function minimal(text, inline) {
  const style = inline
    ? "<style>\n" + readFileSync(join(pageDir, "xterm.css"), "utf8") + "</style>"
    : '<link rel="stylesheet" href="xterm.css">';
  const xterm = inline
    ? "<script>" + readFileSync(xtermJs, "utf8") + "</script>"
    : '<script src="xterm.js"></script>';
  return `<!DOCTYPE html>
<html lang="id">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<script>${watcher}</script>
${style}
</head>
<body>
<div id="terminal"></div>
${xterm}
<script>
const term = new Terminal({ cols: 80, rows: 24, convertEol: true, fontFamily: "monospace", fontSize: 16 });
term.open(document.getElementById("terminal"));
term.write(${JSON.stringify(text)});
</script>
</body>
</html>
`;
}

const work = mkdtempSync(join(tmpdir(), "quorvelantimo-start-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));
cpSync(resolve(pageDir), join(work, "page"), { recursive: true });
copyFileSync(xtermJs, join(work, "page", "xterm.js"));
const folderPage = join(work, "page", "index.html");
writeFileSync(folderPage, watched(readFileSync(folderPage, "utf8")));
mkdirSync(join(work, "single"));
const single = join(work, "single", "quorvelantimo.html");
writeFileSync(single, watched(readFileSync(resolve(singleFile), "utf8")));
const folderMinimal = join(work, "page", "minimal.html");
const singleMinimal = join(work, "single", "minimal.html");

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
await /** @type {Promise<void>} */ (new Promise((done) => server.listen(0, "127.0.0.1", done)));
const served = (file) =>
  "http://127.0.0.1:" +
  /** @type {import("node:net").AddressInfo} */ (server.address()).port +
  "/" +
  relative(work, file);
const local = (file) => pathToFileURL(file).href;

const browser = await launch(engine);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One tab for all the loads: in WebKit each session is a browser of its
// own, and only loads in the same one are warm.
let session = null;
async function load(url) {
  if (session === null) {
    session = await browser.open(url);
  } else if (session.page) {
    await session.page.goto(url, { waitUntil: "load" });
  } else {
    await session.driver.get(url);
  }
  let time = null;
  for (let i = 0; i < 400 && (time === undefined || time === null); i++) {
    // WebDriver gives null for undefined.
    time = await session.eval(() => window.__firstPrompt);
    if (time === undefined || time === null) {
      await pause(25);
    }
  }
  if (time === undefined || time === null) {
    throw new Error(url + ": no prompt on the screen in ten seconds");
  }
  const problems = session.problems.splice(0);
  if (problems.length > 0) {
    throw new Error(url + ": " + problems.join("; "));
  }
  const marks = await session.eval(() =>
    performance.getEntriesByType("mark").map((m) => [m.name, m.startTime]),
  );
  return { time, marks };
}

// The text the program shows up to its first prompt, as the page shows it.
async function firstScreen(url) {
  await load(url);
  return session.eval(() => {
    const buffer = window.quorvelantimo.term.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.cursorY; y++) {
      lines.push(buffer.getLine(y).translateToString(true));
    }
    lines.push(buffer.getLine(buffer.cursorY).translateToString(false, 0, buffer.cursorX));
    return lines.join("\n");
  });
}

try {
  const text = await firstScreen(local(folderPage));
  writeFileSync(folderMinimal, minimal(text, false));
  writeFileSync(singleMinimal, minimal(text, true));
  for (const [form, mode, page, least] of [
    ["folder", "file://", local(folderPage), local(folderMinimal)],
    ["one file", "file://", local(single), local(singleMinimal)],
    ["folder", "served", served(folderPage), served(folderMinimal)],
    ["one file", "served", served(single), served(singleMinimal)],
  ]) {
    const times = { page: [], least: [] };
    const marks = new Map();
    await load(page);
    await load(least);
    for (let run = 0; run < runs; run++) {
      const order = run % 2 === 0 ? ["page", "least"] : ["least", "page"];
      for (const which of order) {
        const result = await load(which === "page" ? page : least);
        times[which].push(result.time);
        if (which === "page") {
          for (const [name, at] of result.marks) {
            marks.set(name, [...(marks.get(name) ?? []), at]);
          }
        }
      }
    }
    const ours = median(times.page);
    const theirs = median(times.least);
    console.log(
      "%s, %s, %s: first prompt %s ms (%s to %s), minimal page %s ms (%s to %s): " +
        "ratio %s (medians of %d warm loads)",
      engine,
      form,
      mode,
      ours.toFixed(1),
      Math.min(...times.page).toFixed(1),
      Math.max(...times.page).toFixed(1),
      theirs.toFixed(1),
      Math.min(...times.least).toFixed(1),
      Math.max(...times.least).toFixed(1),
      (ours / theirs).toFixed(2),
      runs,
    );
    if (withMarks) {
      console.log(
        "  marks (medians): " +
          [...marks].map(([name, at]) => name + " " + median(at).toFixed(1)).join(", "),
      );
    }
  }
} finally {
  await session?.close();
  await browser.close();
  server.close();
}
